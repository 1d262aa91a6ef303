// The packed rows of a pattern block: entries of a flag byte and the
// fields it names, each row ended by a 0 byte.
#pragma once
#include <cstdint>

namespace s3m {
constexpr uint8_t kHasNote = 0x20;     // a note byte and an instrument byte follow
constexpr uint8_t kHasVolume = 0x40;   // a volume byte follows
constexpr uint8_t kHasCommand = 0x80;  // a command byte and an info byte follow
constexpr uint8_t kRowsPerPattern = 64;
constexpr uint16_t kFirstRowOffset = 2;  // past the length word
}  // namespace s3m

// Bytes of the entry that starts with `flag`, the flag included.
inline int EntrySize(uint8_t flag) {
  return 1 + (flag & s3m::kHasNote ? 2 : 0) + (flag & s3m::kHasVolume ? 1 : 0) + (flag & s3m::kHasCommand ? 2 : 0);
}

// Where the 64 rows of `block` end (the offset past the last row's 0 byte)
// when they all lie within its first `length` bytes, or 0.
inline uint32_t PackedRowsEnd(const uint8_t* block, uint32_t length) {
  uint32_t pos = s3m::kFirstRowOffset;
  for (int row = 0; row < s3m::kRowsPerPattern; ++row) {
    for (;;) {
      if (pos >= length) return 0;
      const uint8_t flag = block[pos];
      if (flag == 0) break;
      pos += static_cast<uint32_t>(EntrySize(flag));
    }
    ++pos;
  }
  return pos;
}
