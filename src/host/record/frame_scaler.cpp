#include "host/record/frame_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// BT.709 luma weights, and the video range: 219 steps of luma over black at
// 16, 224 steps of colour difference around 128.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
constexpr double kLumaScale = 219.0 / 255.0, kChromaScale = 224.0 / 255.0;
constexpr int kShift = 16;
constexpr int32_t Fixed(double v) { return static_cast<int32_t>(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5)); }
constexpr int32_t kYr = Fixed(kLumaScale * kKr), kYg = Fixed(kLumaScale * kKg), kYb = Fixed(kLumaScale * kKb);
constexpr int32_t kCbR = Fixed(-kChromaScale * kKr / (2 * (1 - kKb))), kCbG = Fixed(-kChromaScale * kKg / (2 * (1 - kKb))),
                  kCbB = Fixed(kChromaScale / 2);
constexpr int32_t kCrR = Fixed(kChromaScale / 2), kCrG = Fixed(-kChromaScale * kKg / (2 * (1 - kKr))),
                  kCrB = Fixed(-kChromaScale * kKb / (2 * (1 - kKr)));
constexpr int32_t kHalf = 1 << (kShift - 1);

constexpr VideoColour kBlack{16, 128, 128};

// One pixel's Y', Cb and Cr, branch-free so that the loops over a row
// vectorise.
inline int32_t LumaOf(uint32_t rgb) {
  const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return 16 + ((kYr * r + kYg * g + kYb * b + kHalf) >> kShift);
}
inline int32_t CbOf(uint32_t rgb) {
  const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return 128 + ((kCbR * r + kCbG * g + kCbB * b + kHalf) >> kShift);
}
inline int32_t CrOf(uint32_t rgb) {
  const int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return 128 + ((kCrR * r + kCrG * g + kCrB * b + kHalf) >> kShift);
}

// Source index of output pixel `i` of `out` pixels over `in` source pixels:
// the one under the output pixel's centre.
int Nearest(int i, int out, int in) { return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * in / (2 * out)); }

}  // namespace

PictureArea FitAspect(int width, int height, int aspect_width, int aspect_height) {
  PictureArea a;
  a.width = static_cast<int>(std::min<int64_t>(width, static_cast<int64_t>(height) * aspect_width / aspect_height)) & ~1;
  a.height = static_cast<int>(std::min<int64_t>(height, static_cast<int64_t>(a.width) * aspect_height / aspect_width)) & ~1;
  a.x = ((width - a.width) / 2) & ~1;
  a.y = ((height - a.height) / 2) & ~1;
  return a;
}

VideoColour ToVideoColour(uint32_t rgb) {
  return {static_cast<uint8_t>(LumaOf(rgb)), static_cast<uint8_t>(CbOf(rgb)), static_cast<uint8_t>(CrOf(rgb))};
}

FrameScaler::FrameScaler(int out_width, int out_height, player::Look look, int aspect_width, int aspect_height)
    : out_width_(out_width),
      out_height_(out_height),
      area_(FitAspect(out_width, out_height, aspect_width, aspect_height)),
      look_(look) {
  const size_t luma = static_cast<size_t>(out_width) * static_cast<size_t>(out_height);
  out_.assign(luma + luma / 2, kBlack.cb);
  std::fill(out_.begin(), out_.begin() + static_cast<long>(luma), kBlack.y);
}

void FrameScaler::MapSource(int width, int height) {
  luma_column_.resize(static_cast<size_t>(area_.width));
  for (int x = 0; x < area_.width; ++x) luma_column_[x] = Nearest(x, area_.width, width);
  luma_row_.resize(static_cast<size_t>(area_.height));
  for (int y = 0; y < area_.height; ++y) luma_row_[y] = Nearest(y, area_.height, height);
  chroma_column_.resize(static_cast<size_t>(area_.width / 2));
  for (int x = 0; x < area_.width / 2; ++x) chroma_column_[x] = Nearest(x, area_.width / 2, width);
  chroma_row_.resize(static_cast<size_t>(area_.height / 2));
  for (int y = 0; y < area_.height / 2; ++y) chroma_row_[y] = Nearest(y, area_.height / 2, height);
  mapped_width_ = width;
  mapped_height_ = height;
}

bool FrameScaler::Scale(const uint32_t* source, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return false;
  if (look_ != player::Look::kPixel) return ScaleLook(source, width, height, pitch);
  if (width != mapped_width_ || height != mapped_height_) {
    MapSource(width, height);
    have_previous_ = false;
  }
  const auto w = static_cast<size_t>(width);
  converted_.resize(w * static_cast<size_t>(height));
  previous_.resize(w * static_cast<size_t>(height));
  row_changed_.assign(static_cast<size_t>(height), 0);

  // Each changed source pixel is converted once; runs of one colour (most
  // of a frame) reuse the last result. Rows as they were last time keep
  // their conversion and their output rows.
  bool any_changed = false;
  uint32_t last_rgb = 0;
  VideoColour last = ToVideoColour(0);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = source + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    uint32_t* kept = &previous_[static_cast<size_t>(y) * w];
    if (have_previous_ && std::memcmp(row, kept, w * sizeof(uint32_t)) == 0) continue;
    std::memcpy(kept, row, w * sizeof(uint32_t));
    row_changed_[y] = 1;
    any_changed = true;
    VideoColour* to = &converted_[static_cast<size_t>(y) * w];
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      if (rgb != last_rgb) {
        last_rgb = rgb;
        last = ToVideoColour(rgb);
      }
      to[x] = last;
    }
  }
  have_previous_ = true;
  if (!any_changed) return false;

  const size_t luma_size = static_cast<size_t>(out_width_) * static_cast<size_t>(out_height_);
  uint8_t* luma = out_.data();
  for (int y = 0; y < area_.height; ++y) {
    if (!row_changed_[luma_row_[y]]) continue;
    uint8_t* dst = luma + static_cast<size_t>(area_.y + y) * static_cast<size_t>(out_width_) + area_.x;
    if (y > 0 && luma_row_[y] == luma_row_[y - 1]) {
      std::memcpy(dst, dst - out_width_, static_cast<size_t>(area_.width));  // the same source row again
      continue;
    }
    const VideoColour* src = &converted_[static_cast<size_t>(luma_row_[y]) * w];
    for (int x = 0; x < area_.width; ++x) dst[x] = src[luma_column_[x]].y;
  }

  const int chroma_width = out_width_ / 2;
  uint8_t* cb = out_.data() + luma_size;
  uint8_t* cr = cb + luma_size / 4;
  for (int y = 0; y < area_.height / 2; ++y) {
    if (!row_changed_[chroma_row_[y]]) continue;
    const size_t offset = static_cast<size_t>(area_.y / 2 + y) * static_cast<size_t>(chroma_width) + area_.x / 2;
    if (y > 0 && chroma_row_[y] == chroma_row_[y - 1]) {
      std::memcpy(cb + offset, cb + offset - chroma_width, static_cast<size_t>(area_.width / 2));
      std::memcpy(cr + offset, cr + offset - chroma_width, static_cast<size_t>(area_.width / 2));
      continue;
    }
    const VideoColour* src = &converted_[static_cast<size_t>(chroma_row_[y]) * w];
    for (int x = 0; x < area_.width / 2; ++x) {
      const VideoColour& c = src[chroma_column_[x]];
      cb[offset + x] = c.cb;
      cr[offset + x] = c.cr;
    }
  }
  return true;
}

bool FrameScaler::ScaleLook(const uint32_t* source, int width, int height, int pitch) {
  if (!painter_.Paint(source, width, height, pitch, look_, area_.width, area_.height)) return false;
  const uint32_t* picture = painter_.picture().data();
  const auto w = static_cast<size_t>(area_.width);
  const size_t luma_size = static_cast<size_t>(out_width_) * static_cast<size_t>(out_height_);
  const int chroma_width = out_width_ / 2;
  uint8_t* luma = out_.data();
  uint8_t* cb = out_.data() + luma_size;
  uint8_t* cr = cb + luma_size / 4;
  const std::vector<uint8_t>& painted = painter_.rows_painted();
  // Row pairs, as the chroma takes the mean of each 2x2 block's own values.
  for (int y = 0; y < area_.height; y += 2) {
    if (!painted[y] && !painted[y + 1]) continue;  // as it was
    const uint32_t* top = picture + static_cast<size_t>(y) * w;
    const uint32_t* bottom = top + w;
    uint8_t* luma_top = luma + static_cast<size_t>(area_.y + y) * static_cast<size_t>(out_width_) + area_.x;
    uint8_t* luma_bottom = luma_top + out_width_;
    for (size_t x = 0; x < w; ++x) {
      luma_top[x] = static_cast<uint8_t>(LumaOf(top[x]));
      luma_bottom[x] = static_cast<uint8_t>(LumaOf(bottom[x]));
    }
    const size_t offset = static_cast<size_t>(area_.y / 2 + y / 2) * static_cast<size_t>(chroma_width) + area_.x / 2;
    for (size_t x = 0; x < w / 2; ++x) {
      const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      cb[offset + x] = static_cast<uint8_t>((CbOf(a) + CbOf(b) + CbOf(c) + CbOf(d) + 2) / 4);
      cr[offset + x] = static_cast<uint8_t>((CrOf(a) + CrOf(b) + CrOf(c) + CrOf(d) + 2) / 4);
    }
  }
  return true;
}

}  // namespace host
