#include "vga/put_pixel.h"

#include <algorithm>

void InitVgaUnit() {
  Vga.BankSwitchProc = &NoBankSwitch;
  Vga.FrameSegment = kGraphicsWindowSegment;
}

void PutPixelColumn(uint16_t x, uint16_t y, const uint8_t* colours, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    const auto row = static_cast<uint16_t>(y + i);
    const uint32_t linear = PixelAddress(x, row);
    const auto pitch = static_cast<int16_t>(Vga.BytesPerLine);
    if (static_cast<uint16_t>(linear >> 16) == Vga.CurrentBank && pitch > 0) {
      // The pixels from here that stay in the bank, while the signed row
      // goes up by one (it turns negative after row 0x7FFF).
      const uint64_t bank_end = (uint64_t{Vga.CurrentBank} + 1) << 16;
      const uint64_t in_bank = (bank_end - 1 - linear) / static_cast<uint64_t>(pitch) + 1;
      const uint32_t before_sign = static_cast<uint16_t>(0x7FFF - row) + 1u;
      const auto stretch = static_cast<uint32_t>(std::min<uint64_t>({count - i, in_bank, before_sign}));
      const uint32_t done = PokeColumnBUntilEvent(Vga.FrameSegment, static_cast<uint16_t>(linear),
                                                  static_cast<uint16_t>(pitch), colours + i, stretch,
                                                  kPutPixelInstructions);
      i += done;
      if (done == stretch) continue;
    }
    // A pixel that brings an event due, or one in another bank, as written.
    PutPixel(x, static_cast<uint16_t>(y + i), colours[i]);
    ++i;
  }
}
