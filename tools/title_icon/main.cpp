// The desktop icon, drawn from the show's own title picture: the title
// bitmap's cells as round dots in their mode-13h default palette colours,
// on a dark rounded square.
//
//   title_icon FILE   writes FILE, a 256x256 PNG with transparency
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/vga_modes.h"
#include "parts/bitmaps.h"

namespace {

constexpr int kSize = 256;
constexpr int kPitch = 6;          // pixels from one dot's centre to the next
constexpr double kDotRadius = 2.6;
constexpr double kCornerRadius = 40.0;

struct Rgba {
  uint8_t r, g, b, a;
};

// Coverage of a disc at (cx, cy) for the pixel (x, y), four by four samples.
double DiscCoverage(double cx, double cy, double radius, int x, int y) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double dx = x + (sx + 0.5) / 4 - cx;
      const double dy = y + (sy + 0.5) / 4 - cy;
      inside += dx * dx + dy * dy <= radius * radius;
    }
  }
  return inside / 16.0;
}

// Inside the rounded square: 1 in the middle, fading over the corner's edge.
double PanelCoverage(int x, int y) {
  const double r = kCornerRadius;
  const double cx = std::clamp(x + 0.5, r, kSize - r);
  const double cy = std::clamp(y + 0.5, r, kSize - r);
  return DiscCoverage(cx, cy, r, x, y);
}

Rgba Blend(Rgba under, Rgba over, double amount) {
  auto mix = [amount](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * amount)); };
  return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), under.a};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title_icon FILE\n");
    return 2;
  }
  const auto palette = machine::DefaultPalette256();
  std::vector<Rgba> image(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double panel = PanelCoverage(x, y);
      image[y * kSize + x] = {0x10, 0x10, 0x18, static_cast<uint8_t>(std::lround(panel * 255))};
    }
  }
  const int left = (kSize - kTitleColumns * kPitch) / 2;
  const int top = (kSize - kTitleRows * kPitch) / 2;
  for (int c = 0; c < kTitleColumns; ++c) {
    for (int r = 0; r < kTitleRows; ++r) {
      const uint8_t colour = static_cast<uint8_t>(TitleBitmap[c * kTitleRows + r]);
      if (colour == 0) continue;
      // The DAC's six bits a channel, widened to eight.
      const auto& e = palette[colour];
      const Rgba dot{static_cast<uint8_t>(e.r * 255 / 63), static_cast<uint8_t>(e.g * 255 / 63),
                     static_cast<uint8_t>(e.b * 255 / 63), 255};
      const double cx = left + c * kPitch + kPitch / 2.0;
      const double cy = top + r * kPitch + kPitch / 2.0;
      for (int y = static_cast<int>(cy - kPitch); y <= cy + kPitch; ++y) {
        for (int x = static_cast<int>(cx - kPitch); x <= cx + kPitch; ++x) {
          if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
          Rgba& p = image[y * kSize + x];
          p = Blend(p, dot, DiscCoverage(cx, cy, kDotRadius, x, y));
        }
      }
    }
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = kSize;
  png.height = kSize;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, argv[1], 0, image.data(), kSize * 4, nullptr)) {
    std::fprintf(stderr, "title_icon: cannot write %s: %s\n", argv[1], png.message);
    return 1;
  }
  return 0;
}
