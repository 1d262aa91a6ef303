#include "player/look/look_painter.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Red and blue, and green, of a 0x00RRGGBB pixel, apart: each product of
// a channel and a weight of at most 256 keeps to its own 16 bits.
constexpr uint32_t kRedBlue = 0xFF00FF, kGreen = 0x00FF00;

uint32_t Weighted(uint32_t sum_rb, uint32_t sum_g) {
  return (((sum_rb + 0x800080) >> 8) & kRedBlue) | (((sum_g + 0x8000) >> 8) & kGreen);
}

// b's share is `wb` of 256.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t wb) {
  const uint32_t wa = SharpAxis::kWeightOne - wb;
  return Weighted((a & kRedBlue) * wa + (b & kRedBlue) * wb, (a & kGreen) * wa + (b & kGreen) * wb);
}

}  // namespace

void LookPainter::Map(int source_width, int source_height, Look look, int width, int height) {
  const bool same_size = source_width == source_width_ && source_height == source_height_ && width == width_ &&
                         height == height_;
  if (same_size && look == look_) return;
  if (!same_size) {
    across_ = MakeSharpAxis(source_width, width);
    down_ = MakeSharpAxis(source_height, height);
    scan_lines_ = ScanLines(source_height);
    crt_rows_ = MakeCrtRows(scan_lines_, height);
    mask_ = MakeCrtMask(width);
    picture_.assign(static_cast<size_t>(width) * height, 0);
  }
  look_ = look;
  source_width_ = source_width;
  source_height_ = source_height;
  width_ = width;
  height_ = height;
  painted_ = false;
}

bool LookPainter::Paint(const uint32_t* source, int source_width, int source_height, int pitch, Look look,
                        int width, int height) {
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return false;
  Map(source_width, source_height, look, width, height);
  const auto w = static_cast<size_t>(source_width);
  last_source_.resize(w * source_height);
  bool same = painted_;
  for (int y = 0; y < source_height; ++y) {
    const uint32_t* row = source + static_cast<size_t>(y) * pitch;
    uint32_t* kept = &last_source_[y * w];
    if (same && std::memcmp(row, kept, w * sizeof(uint32_t)) == 0) continue;
    same = false;
    std::memcpy(kept, row, w * sizeof(uint32_t));
  }
  if (same) return false;
  SpreadRows(last_source_.data(), source_width, source_height, rows_);
  if (look == Look::kCrt) {
    MakeCrtGlow(last_source_.data(), source_width, source_height, source_width, glow_);
    SpreadRows(glow_.data(), source_width, source_height, glow_rows_);
    PaintCrt();
  } else {
    PaintSharp();
  }
  painted_ = true;
  return true;
}

void LookPainter::SpreadRows(const uint32_t* source, int pitch, int count, std::vector<uint32_t>& rows) const {
  rows.resize(static_cast<size_t>(width_) * count);
  for (int y = 0; y < count; ++y) {
    const uint32_t* from = source + static_cast<size_t>(y) * pitch;
    uint32_t* to = &rows[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
      uint32_t rb = 0, g = 0;
      for (int t = across_.first[x]; t < across_.first[x + 1]; ++t) {
        const SharpAxis::Tap& tap = across_.taps[t];
        const uint32_t p = from[tap.source];
        rb += (p & kRedBlue) * tap.weight;
        g += (p & kGreen) * tap.weight;
      }
      to[x] = Weighted(rb, g);
    }
  }
}

void LookPainter::PaintSharp() {
  const auto w = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    uint32_t* out = &picture_[y * w];
    const SharpAxis::Tap* taps = &down_.taps[down_.first[y]];
    const int count = down_.first[y + 1] - down_.first[y];
    const uint32_t* a = &rows_[taps[0].source * w];
    if (count == 1) {
      std::memcpy(out, a, w * sizeof(uint32_t));
    } else if (count == 2) {
      const uint32_t* b = &rows_[taps[1].source * w];
      const uint32_t wb = taps[1].weight;
      for (size_t x = 0; x < w; ++x) out[x] = Blend(a[x], b[x], wb);
    } else {  // a picture made smaller than its source
      sum_rb_.assign(w, 0);
      sum_g_.assign(w, 0);
      for (int t = 0; t < count; ++t) {
        const uint32_t* row = &rows_[taps[t].source * w];
        for (size_t x = 0; x < w; ++x) {
          sum_rb_[x] += (row[x] & kRedBlue) * taps[t].weight;
          sum_g_[x] += (row[x] & kGreen) * taps[t].weight;
        }
      }
      for (size_t x = 0; x < w; ++x) out[x] = Weighted(sum_rb_[x], sum_g_[x]);
    }
  }
}

void LookPainter::PaintCrt() {
  const size_t bytes = static_cast<size_t>(width_) * 4;
  const uint16_t* mask = mask_.data();
  // Scan line l shows source row l * source_height / scan_lines.
  auto row_bytes = [this](const std::vector<uint32_t>& rows, int line) {
    const int source_row = static_cast<int>(static_cast<int64_t>(line) * source_height_ / scan_lines_);
    return reinterpret_cast<const uint8_t*>(&rows[static_cast<size_t>(source_row) * width_]);
  };
  for (int y = 0; y < height_; ++y) {
    const CrtRow& r = crt_rows_[y];
    const uint8_t* a = row_bytes(rows_, r.line_a);
    const uint8_t* b = row_bytes(rows_, r.line_b);
    const uint8_t* glow = row_bytes(glow_rows_, r.glow_line);
    uint8_t* out = reinterpret_cast<uint8_t*>(&picture_[static_cast<size_t>(y) * width_]);
    const uint32_t base_a = r.base_a, swell_a = r.swell_a, base_b = r.base_b, swell_b = r.swell_b;
    for (size_t i = 0; i < bytes; ++i) {
      const uint32_t va = a[i], vb = b[i];
      const uint32_t beam = (va * (base_a + ((va * swell_a) >> 8)) + vb * (base_b + ((vb * swell_b) >> 8))) >> 8;
      const uint32_t level = ((beam * mask[i]) >> 8) + glow[i];
      out[i] = static_cast<uint8_t>(std::min<uint32_t>(level, 255));
    }
  }
}

}  // namespace host
