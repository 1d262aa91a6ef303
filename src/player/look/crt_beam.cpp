#include "player/look/crt_beam.h"

#include <algorithm>
#include <cmath>

namespace player {
namespace {

// The spot's width (standard deviation, in scan-line pitches) for black and
// for full level; between them it grows linearly with the level.
constexpr double kSpotDark = 0.18, kSpotBright = 0.44;
// Brightness: the mask takes about a quarter of the light, the gain gives
// most of it back (full white then averages about 0.87 of the source).
constexpr double kBeamGain = 1.12;
// The mask's stripes pass their own colour whole and the others at this.
constexpr double kMaskOther = 0.6;
// A stripe is one output pixel wide up to 1280 columns, then wider so that
// the mask keeps its pitch against the picture at large sizes.
constexpr int kColumnsPerStripeStep = 1280;
// The glow: a box of about this part of the picture's width and height,
// adding this part of its light.
constexpr int kGlowWidthDivisor = 160, kGlowHeightDivisor = 100;
constexpr int kGlowLight = 26;  // of 256

double Spot(double distance, double width) { return std::exp(-distance * distance / (2 * width * width)); }

uint16_t Fixed(double v) { return static_cast<uint16_t>(std::lround(std::max(0.0, v) * kCrtOne)); }

// A line's share of a row, from its spot's mean there at black and at full level.
void SetSpot(double dark, double bright, uint16_t& base, uint16_t& swell) {
  base = Fixed(kBeamGain * dark);
  swell = Fixed(kBeamGain * (bright - dark));
}

}  // namespace

int ScanLines(int source_height) { return source_height <= 240 ? 2 * source_height : source_height; }

std::vector<CrtRow> MakeCrtRows(int scan_lines, int height) {
  std::vector<CrtRow> rows(static_cast<size_t>(height));
  const double pitch = static_cast<double>(height) / scan_lines;
  // The lines sit centred in the picture, moved by less than half a row so
  // that at a whole number of rows a line some rows fall on the lines'
  // centres and others in the gaps between them.
  const double shift = std::floor(pitch / 2) + 0.5 - pitch / 2;
  // A row takes the spot's mean over its height, so that rows finer than
  // the spot still show every line and rows coarser than it do not flicker
  // between peaks and gaps.
  constexpr int kSamples = 8;
  for (int y = 0; y < height; ++y) {
    // The row's centre in scan lines, whose centres are at 0, 1, 2, ...
    const double at = (y + 0.5 - shift) / pitch - 0.5;
    const int above = static_cast<int>(std::floor(at));
    CrtRow& row = rows[y];
    row.line_a = std::clamp(above, 0, scan_lines - 1);
    row.line_b = std::clamp(above + 1, 0, scan_lines - 1);
    row.glow_line = at - above < 0.5 ? row.line_a : row.line_b;
    double dark_a = 0, bright_a = 0, dark_b = 0, bright_b = 0;
    for (int k = 0; k < kSamples; ++k) {
      const double sample = (y + (k + 0.5) / kSamples - shift) / pitch - 0.5;
      dark_a += Spot(sample - above, kSpotDark) / kSamples;
      bright_a += Spot(sample - above, kSpotBright) / kSamples;
      dark_b += Spot(above + 1 - sample, kSpotDark) / kSamples;
      bright_b += Spot(above + 1 - sample, kSpotBright) / kSamples;
    }
    if (above >= 0) SetSpot(dark_a, bright_a, row.base_a, row.swell_a);
    if (above + 1 < scan_lines) SetSpot(dark_b, bright_b, row.base_b, row.swell_b);
  }
  return rows;
}

std::vector<uint16_t> MakeCrtMask(int width) {
  std::vector<uint16_t> mask(static_cast<size_t>(width) * 4, 0);
  const int stripe = std::max(1, width / kColumnsPerStripeStep);
  const uint16_t other = Fixed(kMaskOther);
  for (int x = 0; x < width; ++x) {
    const int colour = (x / stripe) % 3;  // red, green, blue from the left
    const int own_byte = 2 - colour;      // red is byte 2, blue byte 0
    for (int b = 0; b < 3; ++b) mask[static_cast<size_t>(x) * 4 + b] = b == own_byte ? kCrtOne : other;
  }
  return mask;
}

int CrtGlow::RadiusDown(int height) { return std::max(1, height / kGlowHeightDivisor); }

void CrtGlow::Make(const uint32_t* source, int width, int height, int pitch) {
  const int rx = std::max(1, width / kGlowWidthDivisor), ry = RadiusDown(height);
  const auto levels = static_cast<size_t>(width) * 3;
  across_.resize(levels * height);
  // Across: each row's running sum over 2 rx + 1 pixels, edges repeated.
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = source + static_cast<size_t>(y) * pitch;
    uint16_t* to = &across_[y * levels];
    for (int c = 0; c < 3; ++c) {
      auto level = [row, c, width](int x) { return static_cast<int>((row[std::clamp(x, 0, width - 1)] >> (8 * c)) & 0xFF); };
      int sum = 0;
      for (int x = -rx; x <= rx; ++x) sum += level(x);
      for (int x = 0; x < width; ++x) {
        to[static_cast<size_t>(x) * 3 + c] = static_cast<uint16_t>(sum);
        sum += level(x + rx + 1) - level(x - rx);
      }
    }
  }
  // Down: a running sum of 2 ry + 1 of those rows, then the light it adds.
  const uint32_t scale = static_cast<uint32_t>(
      std::lround(kGlowLight * 65536.0 / (256.0 * (2 * rx + 1) * (2 * ry + 1))));
  auto add_row = [this, levels, height](int y, int sign) {
    const uint16_t* from = &across_[static_cast<size_t>(std::clamp(y, 0, height - 1)) * levels];
    for (size_t i = 0; i < levels; ++i) sums_[i] += static_cast<uint32_t>(sign * from[i]);
  };
  sums_.assign(levels, 0);
  for (int y = -ry; y <= ry; ++y) add_row(y, 1);
  picture_.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    uint32_t* to = &picture_[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      const uint32_t* s = &sums_[static_cast<size_t>(x) * 3];
      to[x] = ((s[0] * scale) >> 16) | ((s[1] * scale) >> 16) << 8 | ((s[2] * scale) >> 16) << 16;
    }
    add_row(y + ry + 1, 1);
    add_row(y - ry, -1);
  }
}

}  // namespace player
