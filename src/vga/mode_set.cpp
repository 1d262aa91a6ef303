#include "vga/mode_set.h"

#include "platform/bios.h"
#include "vga/vga_state.h"

namespace {

// Bytes per scan line of the modes the table knows; 0 = not in the table.
uint16_t LineWidthOfMode(uint8_t mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return 80;
    case 0x02:
    case 0x03:
      return 160;
    case 0x0D:
      return 40;
    case 0x0E:
    case 0x10:
    case 0x12:
      return 80;
    case 0x13:
      return 320;
    case 0x6A:
      return 100;
    default:
      return 0;
  }
}

}  // namespace

void SetVideoMode(uint8_t mode) {
  BiosSetVideoMode(mode);
  if (const uint16_t width = LineWidthOfMode(mode)) Vga.BytesPerLine = width;
  Vga.PageOffset = 0;
}

void NoBankSwitch(uint16_t /*bank*/) {}
