// Byte and word fills of main memory blocks.
#pragma once
#include <cstdint>

// count copies of value: one leading byte for an odd count, then words.
void FillBytes(void* destination, uint16_t count, uint8_t value);
// count copies of the 16-bit value, little-endian, ascending.
void FillWords(void* destination, uint16_t count, uint16_t value);
