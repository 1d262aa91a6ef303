// Composing the VGA picture one output row at a time from the memory, the
// registers and the palette of the moment the beam passes the row.
//
// Graphics rows read four plane bytes per address-counter step: in 256-
// colour mode they are four pixels (plane 0 first), each byte's two nibbles
// passed through the attribute palette and then the DAC; in 16-colour mode
// each bit position of the four planes is one pixel's colour, through the
// plane enable mask and the attribute palette. Text rows read the character
// (plane 0), the attribute (plane 1) and the glyph line (plane 2, 32 bytes
// per character in the font map the attribute's bit 3 picks), with the 9th
// dot of line-graphics characters, blinking and the cursor.
// A blanked screen (sequencer screen off, or the palette handed to the CPU)
// composes black rows.
#pragma once
#include <array>
#include <cstdint>

#include "machine/vga_dac.h"
#include "machine/vga_layout.h"
#include "machine/vga_memory.h"
#include "machine/vga_registers.h"

namespace machine {

// Colour lookups rebuilt whenever a palette, the DAC or the pixel mask changes.
struct ColourTables {
  std::array<uint32_t, 256> pixel256{};  // 8-bit pixel value -> 0x00RRGGBB
  std::array<uint32_t, 16> attribute{};  // 4-bit attribute colour -> 0x00RRGGBB

  void Build(const VgaRegisters& r, const VgaDac& dac);
};

// The DAC index an attribute colour (0-15) reaches through the palette.
uint8_t DacIndexOfAttribute(const VgaRegisters& r, uint8_t colour);

// Cursor blinks every 8 frames, blinking characters every 16.
struct BlinkPhase {
  bool cursor_on = true;
  bool characters_on = true;
  static BlinkPhase OfFrame(uint64_t frame) { return {((frame >> 3) & 1) == 0, ((frame >> 4) & 1) == 0}; }
};

// Writes layout.width pixels of output row `row`.
void ComposeRow(const DisplayLayout& layout, const VgaRegisters& r, const VgaMemory& memory,
                const ColourTables& colours, uint16_t start_address, BlinkPhase blink, int row, uint32_t* out);

}  // namespace machine
