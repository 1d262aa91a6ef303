#include "machine/vga_layout.h"

#include <algorithm>

namespace machine {

using namespace vga;

DisplayLayout DecodeLayout(const VgaRegisters& r, uint32_t visible_lines) {
  DisplayLayout d;
  const uint8_t ac_mode = r.ac[kAcModeControl];
  d.text = !(ac_mode & kAcGraphics);
  d.colour256 = !d.text && (ac_mode & kAc8BitColour);
  // The line ends at the horizontal total: a display end past it shows no more.
  d.columns = std::min(r.crtc[kCrtcHorizontalDisplayEnd] + 1, r.crtc[kCrtcHorizontalTotal] + 5);
  d.char_width = (r.seq[kSeqClocking] & kSeqEightDots) ? 8 : 9;
  const uint8_t max_scan = r.crtc[kCrtcMaxScanLine];
  d.glyph_lines = (max_scan & 0x1F) + 1;
  const int doubled = (max_scan & 0x80) ? 2 : 1;
  d.visible_lines = static_cast<int>(visible_lines);
  d.pitch = static_cast<uint16_t>(r.crtc[kCrtcOffset] * 2);
  const uint8_t underline = r.crtc[kCrtcUnderline];
  const uint8_t mode = r.crtc[kCrtcModeControl];
  d.address_shift = (underline & 0x40) ? 2 : (mode & 0x40) ? 0 : 1;
  d.count_by = (underline & 0x20) ? 4 : (mode & 0x08) ? 2 : 1;
  d.wrap_bit15 = (mode & 0x20) != 0;
  d.line_compare = r.crtc[kCrtcLineCompare] | ((r.crtc[kCrtcOverflow] >> 4) & 1u) << 8 |
                   ((max_scan >> 6) & 1u) << 9;
  if (d.text) {
    d.lines_per_row = doubled;
    d.width = d.columns * d.char_width;
  } else {
    d.lines_per_row = d.glyph_lines * doubled;
    // In 8-bit colour two 4-bit dots make one pixel: four pixels a character.
    d.width = d.columns * (d.colour256 ? 4 : 8);
  }
  d.height = d.visible_lines / std::max(1, d.lines_per_row);
  return d;
}

}  // namespace machine
