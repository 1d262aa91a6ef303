// One GF1 voice: its registers as the chip keeps them, and the bit meanings
// of its two control registers.
//
// Addresses are 20.9 fixed point (a sample address in bits 28-9, a 9-bit
// fraction below); the volume is kept as its 12-bit index (register >> 4),
// which is what the ramps step and the attenuator reads. Leaves out: the
// chip's internal per-slot pipeline; a voice's registers change only between
// output frames.
#pragma once
#include <cstdint>

namespace machine {

namespace gf1 {

// Voice control (register 0x00) and volume control (0x0D) share their layout.
constexpr uint8_t kStopped = 0x01;     // set by the chip at the end (read), or written
constexpr uint8_t kStop = 0x02;        // written to halt
constexpr uint8_t kSixteenBit = 0x04;  // voice control: 16-bit samples
constexpr uint8_t kRollOver = 0x04;    // volume control: the voice passes its end address
constexpr uint8_t kLoop = 0x08;
constexpr uint8_t kBidirectional = 0x10;
constexpr uint8_t kIrqEnable = 0x20;
constexpr uint8_t kBackward = 0x40;  // decreasing addresses, or a decreasing ramp
constexpr uint8_t kIrqPending = 0x80;

constexpr uint32_t kDramBytes = 1u << 20;
constexpr uint32_t kDramMask = kDramBytes - 1;
constexpr uint32_t kAddressMask = (1u << 29) - 1;  // 20 address bits, 9 fraction bits
constexpr int kFractionBits = 9;
constexpr uint16_t kMaxVolumeIndex = 4095;

inline bool Halted(uint8_t control) { return (control & (kStopped | kStop)) != 0; }

}  // namespace gf1

struct Gf1Voice {
  uint32_t current = 0;  // current address, 20.9
  uint32_t start = 0;    // loop start / backward end, 20.9
  uint32_t end = 0;      // end / loop end, 20.9
  uint16_t frequency = 0;        // register 0x01: the step is frequency / 1024 samples
  uint16_t volume = 0;           // 12-bit index, register 0x09 >> 4
  uint8_t control = gf1::kStopped;         // register 0x00
  uint8_t volume_control = gf1::kStopped;  // register 0x0D
  uint8_t ramp_rate = 0;   // register 0x06: bits 0-5 increment, bits 6-7 range
  uint8_t ramp_start = 0;  // register 0x07: lower bound, volume bits 15-8
  uint8_t ramp_end = 0;    // register 0x08: upper bound
  uint8_t pan = 7;         // register 0x0C, bits 0-3
  uint16_t ramp_counter = 0;  // frames since the last ramp step

  bool Running() const { return !gf1::Halted(control); }
  bool Ramping() const { return !gf1::Halted(volume_control); }
  uint32_t Step() const { return frequency >> 1; }  // in 1/512 samples per frame
  // Frames between two ramp steps: 1, 8, 64 or 512.
  uint32_t RampPeriod() const { return 1u << (3 * (ramp_rate >> 6)); }
  uint16_t RampIncrement() const { return ramp_rate & 0x3F; }
  uint16_t RampLow() const { return static_cast<uint16_t>(ramp_start << 4); }
  uint16_t RampHigh() const { return static_cast<uint16_t>(ramp_end << 4); }
};

}  // namespace machine
