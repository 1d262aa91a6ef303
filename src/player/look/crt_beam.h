// The recipe of the crt look, as numbers per output row and column: how a
// VGA monitor of the time draws the picture.
//
// Scan lines: the 200-line modes are double-scanned (each line drawn twice,
// 400 scan lines), the others single-scanned, so the structure follows the
// mode the program set. The beam's spot is a Gaussian across the line whose
// width grows with the pixel's level: a dark line is thin with a black gap
// to the next, a bright one swells and nearly closes it. An output row
// mixes the two scan lines nearest to it, each by its spot at that distance.
//
// Aperture mask: vertical red, green and blue stripes, each passing its own
// colour and dimming the two others. Glow: a soft, faint blur of the whole
// picture added on top, the light the glass scatters. No curvature.
#pragma once
#include <cstdint>
#include <vector>

namespace player {

// Scan lines a monitor draws for a picture of `source_height` lines.
int ScanLines(int source_height);

// Fixed point of the per-row and per-column factors: kCrtOne = 1.0. Seven
// bits, so that a level times a factor keeps to 16 bits.
constexpr int kCrtOne = 128;

// Output row y: the two nearest scan lines and each one's spot there, as
// level * (base + swell * level / 256) with the factors in kCrtOne units.
struct CrtRow {
  int line_a = 0, line_b = 0;
  uint16_t base_a = 0, swell_a = 0, base_b = 0, swell_b = 0;
  int glow_line = 0;  // the nearer of the two, whose glow the row takes
};
std::vector<CrtRow> MakeCrtRows(int scan_lines, int height);

// The mask's factor for each byte of an output row of `width` 0x00RRGGBB
// pixels (little-endian: blue, green, red, zero), in kCrtOne units.
std::vector<uint16_t> MakeCrtMask(int width);

// The glow of a picture: a box blur of it, scaled down to the light it
// adds, at the picture's own size. Keeps its buffers from call to call.
class CrtGlow {
 public:
  // `source` is `width` x `height` 0x00RRGGBB pixels, `pitch` a row.
  void Make(const uint32_t* source, int width, int height, int pitch);
  // How many rows above and below a row its glow takes.
  static int RadiusDown(int height);
  const std::vector<uint32_t>& picture() const { return picture_; }

 private:
  std::vector<uint16_t> across_;  // each row blurred across, three levels a pixel
  std::vector<uint32_t> sums_;    // the running sums down the columns
  std::vector<uint32_t> picture_;
};

}  // namespace player
