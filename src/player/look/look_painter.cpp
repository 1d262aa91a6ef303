/*
 * Enlarges a picture by repainting just the output rows whose source has changed. Paint first has
 * Map bring the tables in line with the sizes and the look, then compares each source row with the
 * copy kept from the last call. SpreadRows resamples the changed rows across to the output width,
 * and PaintSharp or PaintCrt combines those rows downwards into picture_. The kept source, the
 * spread rows and the picture all live on between calls, so a skipped row is still right; painted_
 * set to false declares them stale and forces every row.
 */
#include "player/look/look_painter.h"

#include <algorithm>
#include <cstring>

namespace player {
namespace {

// Red and blue, and green, of a 0x00RRGGBB pixel, apart: each product of
// a channel and a weight of at most 256 keeps to its own 16 bits.
constexpr uint32_t kRedBlue = 0xFF00FF, kGreen = 0x00FF00;

// Adds half a unit to each channel before the shift, so the result is rounded, not cut: levels 100
// and 201 at weight 128 each sum to 38528, and (38528 + 128) >> 8 is 151. The mask then drops the
// fraction bits that slid into the neighbouring channel's place.
uint32_t Weighted(uint32_t sum_rb, uint32_t sum_g) {
  return (((sum_rb + 0x800080) >> 8) & kRedBlue) | (((sum_g + 0x8000) >> 8) & kGreen);
}

// b's share is `wb` of 256.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t wb) {
  const uint32_t wa = SharpAxis::kWeightOne - wb;
  return Weighted((a & kRedBlue) * wa + (b & kRedBlue) * wb, (a & kGreen) * wa + (b & kGreen) * wb);
}

// One output row of the crt look, byte by byte, in 16-bit steps so that
// the compiler does many bytes at once: each line's level times its spot
// there, the two added and held below twice full level, the mask, then the
// glow. Where the processor has wider vector units a second copy uses them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CrtRowLevels(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict glow,
                  const uint16_t* __restrict mask, const CrtRow& row, uint8_t* __restrict out, size_t bytes) {
  const uint16_t base_a = row.base_a, swell_a = row.swell_a, base_b = row.base_b, swell_b = row.swell_b;
  for (size_t i = 0; i < bytes; ++i) {
    const uint16_t va = a[i], vb = b[i];
    // The spot widens with the level: base 64 and swell 64 at level 255 give 64 + 63 = 127, and
    // the beam is then 255 * 127 / 128 = 253.
    const uint16_t spot_a = static_cast<uint16_t>(base_a + static_cast<uint16_t>(va * swell_a) / 256);
    const uint16_t spot_b = static_cast<uint16_t>(base_b + static_cast<uint16_t>(vb * swell_b) / 256);
    const uint16_t beam = static_cast<uint16_t>(static_cast<uint16_t>(va * spot_a) / kCrtOne +
                                                static_cast<uint16_t>(vb * spot_b) / kCrtOne);
    // The cap keeps the product in 16 bits: 511 * 128 is 65408, while 512 * 128 would wrap to 0.
    // The mask is 0 for a pixel's fourth byte, so that byte takes nothing from the beam.
    const uint16_t masked = static_cast<uint16_t>(static_cast<uint16_t>(std::min<uint16_t>(beam, 511) * mask[i]) / kCrtOne);
    out[i] = static_cast<uint8_t>(std::min<uint16_t>(static_cast<uint16_t>(masked + glow[i]), 255));
  }
}

// The same with both lines showing one source row: their spots added.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CrtRowLevelsOneLine(const uint8_t* __restrict a, const uint8_t* __restrict glow,
                         const uint16_t* __restrict mask, const CrtRow& row, uint8_t* __restrict out, size_t bytes) {
  const uint16_t base = row.base_a, swell = row.swell_a;
  for (size_t i = 0; i < bytes; ++i) {
    const uint16_t va = a[i];
    const uint16_t spot = static_cast<uint16_t>(base + static_cast<uint16_t>(va * swell) / 256);
    // Two spots are added into one factor here, so the product is taken in 32 bits: at level 255 a
    // spot above 257 would pass 65535.
    const uint16_t beam = static_cast<uint16_t>(static_cast<uint32_t>(va * spot) / kCrtOne);
    const uint16_t masked = static_cast<uint16_t>(static_cast<uint16_t>(std::min<uint16_t>(beam, 511) * mask[i]) / kCrtOne);
    out[i] = static_cast<uint8_t>(std::min<uint16_t>(static_cast<uint16_t>(masked + glow[i]), 255));
  }
}

}  // namespace

// Rebuilds the tables only when a size changes, as none of them depends on the look. A new look
// alone still clears painted_, because picture_ then holds rows drawn in the old one. Paint must
// call this before it compares rows or spreads them.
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

// Returns true when at least one output row may have changed, false for an empty size or a source
// equal to the last one. The source is not needed after the call, since all later steps read the
// kept copy.
bool LookPainter::Paint(const uint32_t* source, int source_width, int source_height, int pitch, Look look,
                        int width, int height) {
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return false;
  Map(source_width, source_height, look, width, height);
  const auto w = static_cast<size_t>(source_width);
  last_source_.resize(w * source_height);
  changed_.assign(static_cast<size_t>(source_height), 0);
  bool any = false;
  for (int y = 0; y < source_height; ++y) {
    const uint32_t* row = source + static_cast<size_t>(y) * pitch;
    uint32_t* kept = &last_source_[y * w];
    // Until a first painting under the present mapping, the kept rows prove nothing about the
    // picture, so every row counts as changed.
    if (painted_ && std::memcmp(row, kept, w * sizeof(uint32_t)) == 0) continue;
    changed_[y] = 1;
    any = true;
    std::memcpy(kept, row, w * sizeof(uint32_t));
  }
  // Leaves picture_ and rows_painted_ as the last painting left them.
  if (!any) return false;
  rows_painted_.assign(static_cast<size_t>(height), 0);
  SpreadRows(last_source_.data(), source_width, changed_, rows_);
  if (look == Look::kCrt) {
    // A row's glow takes the rows a blur's height around it.
    const int reach = CrtGlow::RadiusDown(source_height);
    glow_changed_.assign(static_cast<size_t>(source_height), 0);
    for (int y = 0; y < source_height; ++y) {
      if (!changed_[y]) continue;
      // With 200 source rows the reach is 2, so a change in row 50 marks the glow of rows 48 to
      // 52.
      for (int g = std::max(0, y - reach); g <= std::min(source_height - 1, y + reach); ++g) glow_changed_[g] = 1;
    }
    // The blur is made anew for the whole picture, but only the marked rows of it are spread.
    glow_.Make(last_source_.data(), source_width, source_height, source_width);
    SpreadRows(glow_.picture().data(), source_width, glow_changed_, glow_rows_);
    PaintCrt();
  } else {
    PaintSharp();
  }
  painted_ = true;
  return true;
}

// Resamples the marked rows across to the output width and leaves the others in `rows` as an
// earlier call made them. That holds because a change of size clears painted_, which gets every
// row marked. The taps of column x run from first[x] up to first[x + 1], so `first` needs one
// entry more than there are columns.
void LookPainter::SpreadRows(const uint32_t* source, int pitch, const std::vector<uint8_t>& rows_to_do,
                             std::vector<uint32_t>& rows) const {
  const int count = static_cast<int>(rows_to_do.size());
  rows.resize(static_cast<size_t>(width_) * count);
  for (int y = 0; y < count; ++y) {
    if (!rows_to_do[y]) continue;
    const uint32_t* from = source + static_cast<size_t>(y) * pitch;
    uint32_t* to = &rows[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
      const int first = across_.first[x];
      if (across_.first[x + 1] - first == 1) {  // wholly one source pixel: its colour as it is
        to[x] = from[across_.taps[first].source];
        continue;
      }
      // Red sits in the top 16 bits of its sum, so a column's weights may add up to 256 at most:
      // 255 * 256 just fits, more would overflow.
      uint32_t rb = 0, g = 0;
      for (int t = first; t < across_.first[x + 1]; ++t) {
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
    bool changed = false;
    // One changed source row among the taps is enough to repaint the output row, since it must be
    // mixed again from all of them.
    for (int t = 0; t < count; ++t) changed = changed || changed_[taps[t].source];
    if (!changed) continue;
    rows_painted_[y] = 1;
    const uint32_t* a = &rows_[taps[0].source * w];
    if (count == 1) {
      std::memcpy(out, a, w * sizeof(uint32_t));
    } else if (count == 2) {
      const uint32_t* b = &rows_[taps[1].source * w];
      // Blend gives the first row the rest of 256, so only the second weight is passed.
      const uint32_t wb = taps[1].weight;
      for (size_t x = 0; x < w; ++x) out[x] = Blend(a[x], b[x], wb);
    } else {  // a picture made smaller than its source
      // The sums are cleared for every output row and rounded once at the end, so the error does
      // not grow with the number of taps.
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

// Draws each output row from its two nearest scan lines and the glow of the nearer one. It relies
// on rows_ and glow_rows_ being spread already, and on changed_ and glow_changed_ belonging to
// this same call.
void LookPainter::PaintCrt() {
  const size_t bytes = static_cast<size_t>(width_) * 4;
  // Scan line l shows source row l * source_height / scan_lines.
  auto source_row = [this](int line) {
    return static_cast<int>(static_cast<int64_t>(line) * source_height_ / scan_lines_);
  };
  auto row_bytes = [this](const std::vector<uint32_t>& rows, int row) {
    return reinterpret_cast<const uint8_t*>(&rows[static_cast<size_t>(row) * width_]);
  };
  for (int y = 0; y < height_; ++y) {
    const CrtRow& r = crt_rows_[y];
    const int a = source_row(r.line_a), b = source_row(r.line_b), glow = source_row(r.glow_line);
    // The glow reaches further than the lines do, so a row can need painting although both of its
    // source rows are unchanged.
    if (!changed_[a] && !changed_[b] && !glow_changed_[glow]) continue;
    rows_painted_[y] = 1;
    uint8_t* out = reinterpret_cast<uint8_t*>(&picture_[static_cast<size_t>(y) * width_]);
    if (a == b) {  // both lines of a double-scanned row, or the picture's edge
      // Both lines have the same level here, so adding their factors gives the same light as
      // adding their beams, apart from rounding, and reads the source row once. At the picture's
      // edge the line that lies outside has factors of 0 and adds nothing.
      const CrtRow both{r.line_a, r.line_b, static_cast<uint16_t>(r.base_a + r.base_b),
                        static_cast<uint16_t>(r.swell_a + r.swell_b), 0, 0, r.glow_line};
      CrtRowLevelsOneLine(row_bytes(rows_, a), row_bytes(glow_rows_, glow), mask_.data(), both, out, bytes);
    } else {
      CrtRowLevels(row_bytes(rows_, a), row_bytes(rows_, b), row_bytes(glow_rows_, glow), mask_.data(), r, out,
                   bytes);
    }
  }
}

}  // namespace player
