// Virtual time of the emulated PC.
//
// One clock drives the whole machine: a 64-bit count of 1/1024 of a PIT
// input-clock period. PIT counts are exact in it; every other rate converts
// with integer arithmetic and keeps its own remainder.
#pragma once
#include <cstdint>

namespace machine {

using Time = uint64_t;  // units of 1/1024 PIT clock (about 0.82 ns)

constexpr uint64_t kPitHz = 1193182;
constexpr Time kUnitsPerPitCount = 1024;
constexpr Time kUnitsPerSecond = kPitHz * kUnitsPerPitCount;
// The BIOS clock: channel 0 at its largest count, 18.2065 ticks a second.
constexpr uint32_t kPitCountsPerBiosTick = 65536;
constexpr Time kNever = ~Time{0};

constexpr Time PitCountsToUnits(uint64_t counts) { return counts * kUnitsPerPitCount; }
constexpr Time MicrosecondsToUnits(uint64_t us) { return us * kUnitsPerSecond / 1000000; }
constexpr Time MillisecondsToUnits(uint64_t ms) { return ms * kUnitsPerSecond / 1000; }
constexpr Time NanosecondsToUnits(uint64_t ns) { return ns * kUnitsPerSecond / 1000000000; }
constexpr double UnitsToSeconds(Time t) { return static_cast<double>(t) / static_cast<double>(kUnitsPerSecond); }
// Not positive (or not a number): 0; past what 64 bits of units hold (about
// 480 years): kNever, so that no conversion overflows.
inline Time SecondsToUnits(double s) {
  if (!(s > 0)) return 0;
  const double units = s * static_cast<double>(kUnitsPerSecond);
  return units >= 18446744073709551616.0 ? kNever : static_cast<Time>(units);
}

}  // namespace machine
