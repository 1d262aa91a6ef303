/*
 * Produces one output row of 32-bit pixels from the registers, the planes and prepared colour
 * tables. ComposeRow is the way in: it handles blanking, lets RowCounter place the row above or
 * below the split, and passes the address counter to the text, 16-colour or 256-colour routine.
 * Nothing is remembered between rows, so the caller supplies the latched start address, the blink
 * phase and room for d.width pixels. ColourTables::Build must run again after a palette, colour
 * select or DAC change, since the routines look up finished colours.
 */
#include "machine/vga_compose.h"

#include <algorithm>

namespace machine {
namespace {

using namespace vga;

// Plane 2 offsets of the eight font maps the sequencer can select.
constexpr uint16_t kFontMapOffset[8] = {0x0000, 0x4000, 0x8000, 0xC000, 0x2000, 0x6000, 0xA000, 0xE000};
// Glyphs sit 32 bytes apart whatever their height: character 0x41 starts 0x820 bytes into its
// font.
constexpr int kGlyphStride = 32;

// Address counter at the start of an output row, after the line compare
// split if the row lies below it.
uint32_t RowCounter(const DisplayLayout& d, uint16_t start, int row, int* row_in_part) {
  const uint32_t first_line = static_cast<uint32_t>(row * d.lines_per_row);
  if (first_line > d.line_compare) {
    const int split_row = static_cast<int>((first_line - d.line_compare - 1) / static_cast<uint32_t>(d.lines_per_row));
    *row_in_part = split_row;
    return 0;
  }
  *row_in_part = row;
  return start;
}

void ComposeGraphics256(const DisplayLayout& d, const VgaMemory& m, const ColourTables& c, uint32_t counter,
                        uint32_t* out) {
  for (int col = 0; col < d.columns; ++col) {
    // Each address yields four pixels, plane 0 leftmost: 0x04030201 gives values 1, 2, 3, 4. With
    // count_by 2, two neighbouring columns show the same address.
    const uint32_t planes = m.Planes(d.Address(counter + static_cast<uint32_t>(col / d.count_by)));
    out[0] = c.pixel256[planes & 0xFF];
    out[1] = c.pixel256[(planes >> 8) & 0xFF];
    out[2] = c.pixel256[(planes >> 16) & 0xFF];
    out[3] = c.pixel256[planes >> 24];
    out += 4;
  }
}

void ComposeGraphics16(const DisplayLayout& d, const VgaRegisters& r, const VgaMemory& m, const ColourTables& c,
                       uint32_t counter, uint32_t* out) {
  const uint8_t enable = r.ac[kAcPlaneEnable] & 0x0F;
  for (int col = 0; col < d.columns; ++col) {
    const uint32_t planes = m.Planes(d.Address(counter + static_cast<uint32_t>(col / d.count_by)));
    for (int bit = 7; bit >= 0; --bit) {
      uint8_t colour = 0;
      // Bit 7 is the leftmost pixel and plane p supplies colour bit p. Planes value 0x80000080
      // starts with colour 9, or 1 if the enable mask is 0x07.
      for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((planes >> (8 * p + bit)) & 1u) << p);
      *out++ = c.attribute[colour & enable];
    }
  }
}

void ComposeText(const DisplayLayout& d, const VgaRegisters& r, const VgaMemory& m, const ColourTables& c,
                 uint32_t row_counter_base, int row_in_part, BlinkPhase blink, uint32_t* out) {
  const int char_row = row_in_part / d.glyph_lines;
  const int glyph_line = row_in_part % d.glyph_lines;
  const uint32_t counter = row_counter_base + static_cast<uint32_t>(char_row) * d.pitch;
  const uint8_t ac_mode = r.ac[kAcModeControl];
  const bool blink_enabled = (ac_mode & kAcBlink) != 0;
  const bool line_graphics = (ac_mode & kAcLineGraphics) != 0;
  const uint8_t char_map = r.seq[kSeqCharMap];
  // The third bit of each map number is stored apart from the other two. Value 0x04 gives map A
  // number 1, at 0x4000, and 0x10 gives map B number 4, at 0x2000.
  const uint16_t map_b = kFontMapOffset[(char_map & 3) | ((char_map >> 2) & 4)];
  const uint16_t map_a = kFontMapOffset[((char_map >> 2) & 3) | ((char_map >> 3) & 4)];
  const uint8_t cursor_start = r.crtc[kCrtcCursorStart];
  const int cursor_first = cursor_start & 0x1F;
  const int cursor_last = r.crtc[kCrtcCursorEnd] & 0x1F;
  // A start line beyond the end line satisfies neither range and shows no cursor.
  const bool cursor_line = !(cursor_start & 0x20) && blink.cursor_on && glyph_line >= cursor_first &&
                           glyph_line <= cursor_last;
  const uint16_t cursor_address = r.CursorAddress();
  for (int col = 0; col < d.columns; ++col) {
    const uint32_t step = counter + static_cast<uint32_t>(col / d.count_by);
    const uint16_t address = d.Address(step);
    const uint8_t ch = m.Plane(0, address);
    const uint8_t attr = m.Plane(1, address);
    const uint16_t font = (attr & 0x08) ? map_a : map_b;
    uint32_t glyph = m.Plane(2, static_cast<uint32_t>(font + ch * kGlyphStride + glyph_line));
    uint8_t background = attr >> 4;
    // Blinking takes bit 7 away from the background: attribute 0x9F has background 9 without it
    // and 1 with it.
    if (blink_enabled) {
      background &= 7;
      if ((attr & 0x80) && !blink.characters_on) glyph = 0;
    }
    // The ninth dot repeats the eighth for the line-drawing characters.
    glyph <<= 1;
    // After the shift, bit 8 is the left dot and bit 0 the ninth. Glyph byte 0xFF becomes 0x1FE,
    // and 0x1FF once the eighth dot is repeated.
    if (d.char_width == 9 && line_graphics && ch >= 0xC0 && ch <= 0xDF) glyph |= (glyph >> 1) & 1;
    // Coming after the blink step, the cursor shows even over a character that is blinked off. The
    // comparison uses the counter before address mapping, cut to 16 bits.
    if (cursor_line && static_cast<uint16_t>(step) == cursor_address) glyph = 0x1FF;
    const uint32_t fg = c.attribute[attr & 0x0F];
    const uint32_t bg = c.attribute[background];
    for (int dot = 0; dot < d.char_width; ++dot) *out++ = (glyph & (0x100u >> dot)) ? fg : bg;
  }
}

}  // namespace

// Bits 6 and 7 come from colour select; with P54 select on, bits 4 and 5 do too. Select 0x05 and
// palette 0x3A give 0x5A with it on and 0x7A with it off.
uint8_t DacIndexOfAttribute(const VgaRegisters& r, uint8_t colour) {
  const uint8_t palette = r.ac[colour & 0x0F];
  const uint8_t select = r.ac[kAcColourSelect];
  const auto high = static_cast<uint8_t>((select & 0x0C) << 4);
  if (r.ac[kAcModeControl] & kAcP54Select)
    return static_cast<uint8_t>(high | (select & 3) << 4 | (palette & 0x0F));
  return static_cast<uint8_t>(high | (palette & 0x3F));
}

void ColourTables::Build(const VgaRegisters& r, const VgaDac& dac) {
  const uint8_t mask = dac.mask();
  for (int i = 0; i < 16; ++i) attribute[i] = dac.rgb(DacIndexOfAttribute(r, static_cast<uint8_t>(i)) & mask);
  // 8-bit colour: each nibble goes through the attribute palette's low bits.
  for (int v = 0; v < 256; ++v) {
    // Colour select plays no part here. Under an identity palette, value 0x3A stays 0x3A.
    const auto index = static_cast<uint8_t>((r.ac[v >> 4] & 0x0F) << 4 | (r.ac[v & 0x0F] & 0x0F));
    pixel256[v] = dac.rgb(index & mask);
  }
}

void ComposeRow(const DisplayLayout& d, const VgaRegisters& r, const VgaMemory& m, const ColourTables& c,
                uint16_t start, BlinkPhase blink, int row, uint32_t* out) {
  // A blanked row is filled with zeros rather than skipped, so the buffer holds no stale pixels.
  const bool blanked = (r.seq[kSeqClocking] & kSeqScreenOff) || !r.DisplayOwnsPalette();
  if (blanked) {
    std::fill(out, out + d.width, 0u);
    return;
  }
  int row_in_part = row;
  const uint32_t base = RowCounter(d, start, row, &row_in_part);
  if (d.text) {
    ComposeText(d, r, m, c, base, row_in_part, blink, out);
    return;
  }
  // Text divides row_in_part by glyph height itself, but graphics moves on one pitch per row:
  // start 0x1000, pitch 80 and row 10 give 0x1320.
  const uint32_t counter = base + static_cast<uint32_t>(row_in_part) * d.pitch;
  if (d.colour256) {
    ComposeGraphics256(d, m, c, counter, out);
  } else {
    ComposeGraphics16(d, r, m, c, counter, out);
  }
}

}  // namespace machine
