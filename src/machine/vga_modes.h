// The register tables and default palettes of the BIOS video modes the card
// sets: 3 (80x25 text), 0x12 (640x480, 16 colours) and 0x13 (320x200,
// 256 colours), as a VGA BIOS programs them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "machine/vga_dac.h"
#include "machine/vga_registers.h"

namespace machine {

struct VgaModeTable {
  uint8_t mode;
  uint8_t misc;
  std::array<uint8_t, 5> seq;
  std::array<uint8_t, vga::kCrtcCount> crtc;
  std::array<uint8_t, vga::kGcCount> gc;
  std::array<uint8_t, vga::kAcCount> ac;
  bool text;
  uint8_t columns, rows, char_height;
  uint16_t page_bytes;
};

std::optional<VgaModeTable> FindModeTable(uint8_t mode);

// Mode 13h's 256 default DAC entries.
std::array<VgaDac::Entry, 256> DefaultPalette256();
// DAC 0-63 of modes 3 and 12h: the EGA rule, r = 42 b2 + 21 b5, g = 42 b1 +
// 21 b4, b = 42 b0 + 21 b3. Entries 64-255 are black.
std::array<VgaDac::Entry, 256> DefaultPaletteEga();

}  // namespace machine
