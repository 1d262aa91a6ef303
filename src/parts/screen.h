// What the parts share: the mode-13h frame buffer written byte by byte at
// a 16-bit offset, and the end test on the BIOS tick counter.
#pragma once
#include <cstdint>

#include "platform/bios.h"
#include "platform/memory.h"

constexpr uint16_t kScreenSegment = 0xA000;

inline void WriteScreenByte(uint16_t offset, uint8_t colour) { PokeB(kScreenSegment, offset, colour); }

// A part that lasts n ticks ends after the first frame on which the tick
// count, compared as an unsigned 16-bit number, is past (start + n) mod 65536.
// Started within n ticks of the wrap, the end lies below the start and the
// part ends after its first frame, as the original does.
inline uint16_t EndTickAfter(uint16_t ticks) { return static_cast<uint16_t>(TickCount() + ticks); }
inline bool TickCountPast(uint16_t end) { return TickCount() > end; }
