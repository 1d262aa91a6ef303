// The PIT channel 0 and master 8259 accesses of the timer service.
#pragma once
#include <cstdint>

namespace pit_port {
constexpr uint16_t kChannel0 = 0x40;  // count (write low then high) or counter (read low then high)
constexpr uint16_t kControl = 0x43;
constexpr uint16_t kPicCommand = 0x20;

constexpr uint8_t kOneShotLowHigh = 0x30;     // channel 0, low then high byte, mode 0, binary
constexpr uint8_t kSquareWaveLowHigh = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr uint8_t kLatchChannel0 = 0x00;      // counter latch command for channel 0
constexpr uint8_t kEndOfInterrupt = 0x20;     // non-specific EOI
}  // namespace pit_port
