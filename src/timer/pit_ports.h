// PIT channel 0 as the timer service programs it: its ports, the fields of
// a control word, and the two accesses made in more than one place.
#pragma once
#include <cstdint>

#include "platform/ports.h"

namespace pit_port {
constexpr uint16_t kChannel0 = 0x40;  // count (write low then high) or counter (read low then high)
constexpr uint16_t kControl = 0x43;
// Channel 0 in mode 0 counts on past zero, from 0xFFFF down: a counter
// value c read after terminal count is kCounterSpan - c counts past it.
constexpr uint32_t kCounterSpan = 65536;

// Control word fields.
constexpr uint8_t kSelectChannel0 = 0x00;  // bits 7-6: the channel the word is for
constexpr uint8_t kAccessLatch = 0x00;     // bits 5-4 = 0: latch the counter, the rest of the word ignored
constexpr uint8_t kAccessLowHigh = 0x30;   // bits 5-4 = 3: low byte, then high byte
constexpr uint8_t kMode0 = 0x00;           // bits 3-1: interrupt on terminal count (one-shot)
constexpr uint8_t kMode3 = 0x06;           // bits 3-1: square wave (the BIOS rate)
constexpr uint8_t kBinary = 0x00;          // bit 0 clear: binary count, not BCD

constexpr uint8_t kOneShotLowHigh = kSelectChannel0 | kAccessLowHigh | kMode0 | kBinary;       // 0x30
constexpr uint8_t kSquareWaveLowHigh = kSelectChannel0 | kAccessLowHigh | kMode3 | kBinary;    // 0x36
constexpr uint8_t kLatchChannel0 = kSelectChannel0 | kAccessLatch;                             // 0x00
static_assert(kOneShotLowHigh == 0x30 && kSquareWaveLowHigh == 0x36 && kLatchChannel0 == 0x00);
}  // namespace pit_port

// The new count for channel 0, low byte then high byte; in mode 0 the low
// byte halts the counter and the high byte loads the count.
inline void WriteChannel0Count(uint16_t count) {
  OutPortB(pit_port::kChannel0, static_cast<uint8_t>(count));
  OutPortB(pit_port::kChannel0, static_cast<uint8_t>(count >> 8));
}

// Channel 0's counter through the latch command: read live, a borrow
// between the low and the high byte would put it out by 256.
inline uint16_t LatchChannel0() {
  OutPortB(pit_port::kControl, pit_port::kLatchChannel0);
  const uint8_t low = InPortB(pit_port::kChannel0);
  const uint8_t high = InPortB(pit_port::kChannel0);
  return static_cast<uint16_t>(low | high << 8);
}
