// What the VGA shows, decoded from its registers rather than from a mode
// number: text or graphics, 16 or 256 colours, the address counter's unit
// (byte, word, doubleword), line pitch, start address, scan lines per row and
// double scanning, and the visible lines.
//
// The picture is given at its own pixel size: one output row per row of the
// address counter in graphics (so mode 13h is 320x200, the planar 256-colour
// mode 320x480), one per glyph scan line in text (80 x 9 by 25 x 16 = 720x400
// for mode 3 with its 9-dot characters). Leaves out: horizontal panning,
// the CGA/Hercules address substitutions of CRTC 0x17 bits 0-1, underline,
// interlace.
#pragma once
#include <cstdint>

#include "machine/vga_registers.h"

namespace machine {

struct DisplayLayout {
  bool text = true;
  bool colour256 = false;      // 8-bit pixels through the 256-colour shift
  int width = 0;               // output pixels
  int height = 0;              // output rows
  int columns = 0;             // characters per line (address counter steps)
  int char_width = 9;          // text: dots per cell
  int glyph_lines = 16;        // text: scan lines per character row
  int lines_per_row = 1;       // physical lines one output row covers
  int visible_lines = 400;     // physical lines with picture
  uint16_t pitch = 80;         // address counter units per row (2 x offset)
  int address_shift = 1;       // 0 byte, 1 word, 2 doubleword
  int count_by = 1;            // address counter advances every N characters
  bool wrap_bit15 = true;      // word mode puts counter bit 15 (else 13) in address bit 0
  uint32_t line_compare = 0x3FF;

  bool SameShape(const DisplayLayout& o) const { return width == o.width && height == o.height; }
  // The plane address of a value of the address counter.
  uint16_t Address(uint32_t counter) const {
    switch (address_shift) {
      case 2:
        return static_cast<uint16_t>(counter << 2 | ((counter >> 14) & 3));
      case 1:
        return static_cast<uint16_t>(counter << 1 | ((counter >> (wrap_bit15 ? 15 : 13)) & 1));
      default:
        return static_cast<uint16_t>(counter);
    }
  }
};

DisplayLayout DecodeLayout(const VgaRegisters& r, uint32_t visible_lines);

}  // namespace machine
