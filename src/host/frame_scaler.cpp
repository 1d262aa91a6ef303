/*
 * Fits a 4:3 area into the output once, at construction, then fills it through two lookup tables
 * of source columns and rows. Scale rebuilds the tables only when the source size changes, so
 * frames of one size cost no divisions. Pixels outside the area are not written after
 * construction, so the bars keep their initial zero, which is black.
 */
#include "host/frame_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

// Clearing the lowest bit makes both sides even. For 1920 x 1080 the width is min(1920, 1440) =
// 1440, the height 1080, and the area starts at x = 240, y = 0.
PictureArea FitFourByThree(int width, int height) {
  PictureArea a;
  a.width = std::min(width, height * 4 / 3) & ~1;
  a.height = std::min(height, a.width * 3 / 4) & ~1;
  a.x = (width - a.width) / 2;
  a.y = (height - a.height) / 2;
  return a;
}

FrameScaler::FrameScaler(int out_width, int out_height)
    : out_width_(out_width),
      out_height_(out_height),
      area_(FitFourByThree(out_width, out_height)),
      out_(static_cast<size_t>(out_width) * static_cast<size_t>(out_height), 0) {}

void FrameScaler::MapSource(int width, int height) {
  // The centre of each output pixel picks its source pixel.
  source_column_.resize(static_cast<size_t>(area_.width));
  // From 320 to 1440 columns, x = 0 gives 320 / 2880 = 0 and x = 1439 gives 921280 / 2880 = 319,
  // so the index stays inside the source.
  for (int x = 0; x < area_.width; ++x)
    source_column_[x] = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * width / (2 * area_.width));
  source_row_.resize(static_cast<size_t>(area_.height));
  for (int y = 0; y < area_.height; ++y)
    source_row_[y] = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * height / (2 * area_.height));
  mapped_width_ = width;
  mapped_height_ = height;
}

void FrameScaler::Scale(const uint32_t* source, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return;
  if (width != mapped_width_ || height != mapped_height_) MapSource(width, height);
  const size_t row_bytes = static_cast<size_t>(area_.width) * sizeof(uint32_t);
  for (int y = 0; y < area_.height; ++y) {
    uint32_t* dst = &out_[static_cast<size_t>(area_.y + y) * static_cast<size_t>(out_width_) + area_.x];
    if (y > 0 && source_row_[y] == source_row_[y - 1]) {
      std::memcpy(dst, dst - out_width_, row_bytes);  // the same source row again
      continue;
    }
    const uint32_t* src = source + static_cast<size_t>(source_row_[y]) * static_cast<size_t>(pitch);
    for (int x = 0; x < area_.width; ++x) dst[x] = src[source_column_[x]];
  }
}

}  // namespace host
