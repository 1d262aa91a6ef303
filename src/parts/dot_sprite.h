// DotSprite: three pixels of one colour, the second and third a quarter
// and a half of a swing vector away from the first.
#pragma once
#include <cstdint>

#include "parts/wave_tables.h"
#include "platform/cpu.h"
#include "vga/put_pixel.h"

// The call, two table look-ups and four signed divisions (about 27 clocks
// each on a 486), around its three pixels.
constexpr uint32_t kDotSpriteInstructions = 40;

inline void DotSprite(uint16_t x, uint16_t y, uint8_t colour, uint16_t phase) {
  CpuWork(kDotSpriteInstructions);
  const int s = Swing15[phase & 15];
  const int t = Swing15[(phase + 7) & 15];
  PutPixel(x, y, colour);
  // Signed division truncating toward zero; the sums wrap to 16 bits.
  PutPixel(static_cast<uint16_t>(x + s / 4), static_cast<uint16_t>(y + t / 4), colour);
  PutPixel(static_cast<uint16_t>(x + s / 2), static_cast<uint16_t>(y + t / 2), colour);
}
