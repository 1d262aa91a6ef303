/*
 * Fills memory with a repeated byte or word; the byte fill hands its even remainder to the word
 * fill.
 */
#include "vga/fill.h"

#include <cstring>

void FillBytes(void* destination, uint16_t count, uint8_t value) {
  auto* p = static_cast<uint8_t*>(destination);
  if (count & 1) *p++ = value;
  FillWords(p, static_cast<uint16_t>(count / 2), static_cast<uint16_t>(value << 8 | value));
}

void FillWords(void* destination, uint16_t count, uint16_t value) {
  auto* p = static_cast<uint8_t*>(destination);
  for (uint16_t i = 0; i < count; ++i) {
    // Single-byte stores need no aligned destination.
    p[2 * i] = static_cast<uint8_t>(value);
    p[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
}
