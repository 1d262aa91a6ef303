/*
 * Supplies the constant data for a mode set. FindModeTable returns a copy of the matching register
 * table, or nullopt for a mode not in kModes. The two palette functions compute 256 entries in
 * 6-bit DAC levels, DefaultPalette256 from text colours, a grey ramp and nine hue blocks. No state
 * is kept, and applying the values is left to the caller.
 */
#include "machine/vga_modes.h"

namespace machine {
namespace {

// Attribute palette of modes 3 and 12h: the EGA's sixteen colours (brown
// is 0x14 rather than 0x06; the bright colours use the 21-level bits).
constexpr std::array<uint8_t, 16> kEgaAttributePalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The sixteen palette registers come first, then the five control registers. Overscan, plane
// enable and colour select are the same for each table built here.
constexpr std::array<uint8_t, vga::kAcCount> AttributeRegisters(const std::array<uint8_t, 16>& palette,
                                                                uint8_t mode_control, uint8_t panning) {
  std::array<uint8_t, vga::kAcCount> ac{};
  for (int i = 0; i < 16; ++i) ac[i] = palette[i];
  ac[vga::kAcModeControl] = mode_control;
  ac[vga::kAcOverscan] = 0x00;
  ac[vga::kAcPlaneEnable] = 0x0F;
  ac[vga::kAcPanning] = panning;
  ac[vga::kAcColourSelect] = 0x00;
  return ac;
}

// Passes both nibbles of an 8-bit pixel through unchanged, so the pixel value is itself the DAC
// index.
constexpr std::array<uint8_t, 16> kIdentityPalette = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const VgaModeTable kModes[] = {
    {.mode = 0x03,
     .misc = 0x67,
     .seq = {0x03, 0x00, 0x03, 0x00, 0x02},
     .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
              0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     .gc = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     .ac = AttributeRegisters(kEgaAttributePalette, 0x0C, 0x08),
     .text = true,
     .columns = 80,
     .rows = 25,
     .char_height = 16,
     .page_bytes = 0x1000},
    {.mode = 0x12,
     .misc = 0xE3,
     .seq = {0x03, 0x01, 0x0F, 0x00, 0x06},
     .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
              0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
     .gc = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     .ac = AttributeRegisters(kEgaAttributePalette, 0x01, 0x00),
     .text = false,
     .columns = 80,
     .rows = 30,
     .char_height = 16,
     .page_bytes = 0xA000},
    {.mode = 0x13,
     .misc = 0x63,
     .seq = {0x03, 0x01, 0x0F, 0x00, 0x0E},
     .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
              0x00, 0x00, 0x00, 0x9C, 0x0E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     .gc = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     .ac = AttributeRegisters(kIdentityPalette, 0x41, 0x00),
     .text = false,
     .columns = 40,
     .rows = 25,
     .char_height = 8,
     .page_bytes = 0xFA00},
};

// The sixteen text colours; 6 is brown rather than dark yellow.
VgaDac::Entry TextColour(int c) {
  // The rule below would give {42, 42, 0} here, so the green is halved by hand.
  if (c == 6) return {42, 21, 0};
  // Bits 2, 1 and 0 add 42 to red, green and blue, and bit 3 adds 21 to all three: colour 12
  // becomes {63, 21, 21}.
  const auto level = [c](int bit) { return static_cast<uint8_t>(42 * ((c >> bit) & 1) + 21 * ((c >> 3) & 1)); };
  return {level(2), level(1), level(0)};
}

constexpr uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five levels of each saturation ladder, for brightness 63, 28 and 16.
constexpr uint8_t kLadders[3][3][5] = {
    {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
};

// 24 hues around the colour wheel: blue, magenta, red, yellow, green, cyan.
void FillHueBlock(const uint8_t v[5], VgaDac::Entry* out) {
  // Each loop moves one component between lo and hi while the other two hold still. The falling
  // runs leave out both end points because the neighbouring rising runs already contain them,
  // which gives 5 + 3 three times, 24 entries without a repeat. out must have room for all 24.
  const uint8_t lo = v[0], hi = v[4];
  int n = 0;
  for (int i = 0; i <= 4; ++i) out[n++] = {v[i], lo, hi};
  for (int i = 3; i >= 1; --i) out[n++] = {hi, lo, v[i]};
  for (int i = 0; i <= 4; ++i) out[n++] = {hi, v[i], lo};
  for (int i = 3; i >= 1; --i) out[n++] = {v[i], hi, lo};
  for (int i = 0; i <= 4; ++i) out[n++] = {lo, hi, v[i]};
  for (int i = 3; i >= 1; --i) out[n++] = {lo, v[i], hi};
}

}  // namespace

std::optional<VgaModeTable> FindModeTable(uint8_t mode) {
  for (const VgaModeTable& t : kModes) {
    if (t.mode == mode) return t;
  }
  return std::nullopt;
}

std::array<VgaDac::Entry, 256> DefaultPalette256() {
  std::array<VgaDac::Entry, 256> p{};
  for (int c = 0; c < 16; ++c) p[c] = TextColour(c);
  for (int i = 0; i < 16; ++i) p[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
  int index = 32;
  for (const auto& brightness : kLadders) {
    for (const auto& ladder : brightness) {
      // The first block starts at entry 32 with {0, 0, 63}. Nine blocks of 24 fill 216 entries, so
      // the last one ends at 247.
      FillHueBlock(ladder, &p[index]);
      index += 24;
    }
  }
  return p;  // 248-255 stay black
}

std::array<VgaDac::Entry, 256> DefaultPaletteEga() {
  std::array<VgaDac::Entry, 256> p{};
  for (int c = 0; c < 64; ++c) {
    const auto level = [c](int bit42, int bit21) {
      return static_cast<uint8_t>(42 * ((c >> bit42) & 1) + 21 * ((c >> bit21) & 1));
    };
    // Index 0x14, the brown of kEgaAttributePalette, has bits 2 and 4 set and becomes {42, 21, 0},
    // the same levels TextColour gives for colour 6.
    p[c] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return p;
}

}  // namespace machine
