// What the parts share: the mode-13h frame buffer written byte by byte at
// a 16-bit offset, and the end test on the BIOS tick counter.
#pragma once
#include <cstdint>

#include "parts/part_ticks.h"
#include "platform/memory.h"

constexpr uint16_t kScreenSegment = 0xA000;

inline void WriteScreenByte(uint16_t offset, uint8_t colour) { PokeB(kScreenSegment, offset, colour); }
