// What the parts share: the mode-13h frame buffer written byte by byte at
// a 16-bit offset (rows and columns of bytes as runs of those stores), and
// the end test on the BIOS tick counter.
#pragma once
#include <cstdint>

#include "parts/part_ticks.h"
#include "platform/memory.h"


inline void WriteScreenByte(uint16_t offset, uint8_t colour) { PokeB(kGraphicsWindowSegment, offset, colour); }
// A row of bytes from offset on, or a column 320 bytes apart: the same as
// their WriteScreenByte calls one by one, the offsets wrapping at 64 KB.
inline void WriteScreenRow(uint16_t offset, const uint8_t* colours, uint16_t count) {
  PokeRunB(kGraphicsWindowSegment, offset, colours, count);
}
inline void WriteScreenColumn(uint16_t offset, const uint8_t* colours, uint16_t count) {
  PokeColumnB(kGraphicsWindowSegment, offset, 320, colours, count);
}
