// How long a part has run, in BIOS ticks, from the low word of the tick
// count, unchanged by the hour and the day the show runs at.
//
// The low word wraps every 65536 ticks (an hour), and at midnight the BIOS
// sets the whole count from 0x1800AF back to 0. A part reads the count at
// least once a frame, far less than an hour apart, so the step from one
// reading to the next, modulo 65536, is the ticks that passed, across the
// hourly wrap too. The one step back the count ever makes is the midnight
// reset: the low word then falls by the day's remainder of 0xB0 ticks
// (0x1800B0 modulo 65536) less the ticks that passed, and moving the start
// back by 0xB0 makes it good.
#pragma once
#include <cstdint>

#include "platform/bios.h"

constexpr uint16_t kMidnightTickShift = 0x00B0;

struct PartTicks {
  uint16_t start = 0;  // the low word when the part began, less the midnight shift
  uint16_t last = 0;   // the low word read last
};

inline PartTicks StartPartTicks() {
  const uint16_t now = TickCount();
  return {now, now};
}

// The ticks since the start, modulo 65536, from a reading `now` of the
// tick count.
inline uint16_t TicksAt(PartTicks& ticks, uint16_t now) {
  if (static_cast<uint16_t>(now - ticks.last) >= 0x8000)
    ticks.start = static_cast<uint16_t>(ticks.start - kMidnightTickShift);
  ticks.last = now;
  return static_cast<uint16_t>(now - ticks.start);
}

// One reading of the tick count: the ticks since the start, modulo 65536.
inline uint16_t TicksSince(PartTicks& ticks) { return TicksAt(ticks, TickCount()); }

// The readings of a loop that has nothing to do until the count moves on:
// the ticks since the start at the first reading that differs from the last.
inline uint16_t TicksAtNextTick(PartTicks& ticks) { return TicksAt(ticks, NextTickCount(ticks.last)); }

// The end test of a part that lasts n ticks: true on the first reading
// more than n ticks after its start.
inline bool TicksPast(PartTicks& ticks, uint16_t n) { return TicksSince(ticks) > n; }
