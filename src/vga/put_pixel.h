// Pixel plotting through a 32-bit linear address, never clipped.
#pragma once
#include <cstdint>

#include "platform/cpu.h"
#include "platform/memory.h"
#include "vga/vga_state.h"

// A far call with three word arguments, the signed multiply, the 32-bit
// sum, the bank compare and the store.
constexpr uint32_t kPutPixelInstructions = 24;

// BankSwitchProc := NoBankSwitch; FrameSegment := the graphics window.
void InitVgaUnit();

// A pixel's linear address: y * BytesPerLine + x + PageOffset (y signed,
// x unsigned, 32-bit).
inline uint32_t PixelAddress(uint16_t x, uint16_t y) {
  const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(y)) *
                                             static_cast<int32_t>(static_cast<int16_t>(Vga.BytesPerLine)));
  return row + x + static_cast<uint32_t>(Vga.PageOffset);
}

// Writes one byte of the frame buffer at the pixel's linear address; a
// pixel outside bank CurrentBank calls BankSwitchProc first and lands at
// the low 16 bits of its address. As written: the call's work, then the
// address, the bank and the store.
inline void PutPixelStepByStep(uint16_t x, uint16_t y, uint8_t colour) {
  CpuWork(kPutPixelInstructions);
  const uint32_t linear = PixelAddress(x, y);
  const auto bank = static_cast<uint16_t>(linear >> 16);
  if (bank != Vga.CurrentBank) Vga.BankSwitchProc(bank);
  PokeB(Vga.FrameSegment, static_cast<uint16_t>(linear), colour);
}

// The same, in time and in where interrupts come: when no interrupt can
// come during the call, the address is the same before its work as after,
// and the work and the store are charged at once.
inline void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const uint32_t linear = PixelAddress(x, y);
  if (static_cast<uint16_t>(linear >> 16) == Vga.CurrentBank &&
      PokeBAfterWork(Vga.FrameSegment, static_cast<uint16_t>(linear), colour, kPutPixelInstructions))
    return;
  PutPixelStepByStep(x, y, colour);
}

// PutPixel(x, y + i, colours[i]) for i from 0 to count - 1, the same in time
// and in where interrupts come as those calls one by one: the pixels of the
// current bank that are done before the next event go in one stretch.
void PutPixelColumn(uint16_t x, uint16_t y, const uint8_t* colours, uint32_t count);
