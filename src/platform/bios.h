// BIOS services: the video mode set and the tick counter.
#pragma once
#include <cstdint>

#include "platform/memory.h"

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kTickCountOffset = 0x006C;

// INT 10h, AH = 0.
void BiosSetVideoMode(uint8_t mode);
// The low word of the BIOS tick counter at 0040:006C.
inline uint16_t TickCount() { return PeekW(kBiosDataSegment, kTickCountOffset); }
// The low word read over and over until it is no longer `last`: the first
// reading after the next tick.
inline uint16_t NextTickCount(uint16_t last) { return PeekWWhile(kBiosDataSegment, kTickCountOffset, last); }
