/*
 * Converts virtual time and sample counts to microseconds and keeps the video's stamps strictly
 * rising. The conversions handle whole seconds and the remainder separately, so the products stay
 * small.
 */
#include "host/record/record_timeline.h"

namespace host {
namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

uint64_t UnitsToMicroseconds(machine::Time t) {
  // Split so that the product stays within 64 bits for any run length.
  const uint64_t whole = t / machine::kUnitsPerSecond;
  const uint64_t rest = t % machine::kUnitsPerSecond;
  return whole * kMicrosecondsPerSecond +
         (rest * kMicrosecondsPerSecond + machine::kUnitsPerSecond / 2) / machine::kUnitsPerSecond;
}

std::optional<uint64_t> VideoTimeline::Stamp(machine::Time shown_at) {
  return StampMicroseconds(Since(shown_at));
}

std::optional<uint64_t> VideoTimeline::StampMicroseconds(uint64_t us) {
  // Whatever time the first frame came with is dropped, and later frames keep theirs: 500 then 600
  // gives 0 and 600.
  if (frames_ == 0) us = 0;
  if (frames_ != 0 && us <= last_us_) return std::nullopt;
  ++frames_;
  last_us_ = us;
  return us;
}

// Rounds to nearest from the index itself, so errors don't add up: at 44100, index 44101 gives
// 1000023. The rate must not be zero.
uint64_t AudioStamp(uint64_t frame_index, int rate) {
  const auto r = static_cast<uint64_t>(rate);
  return frame_index / r * kMicrosecondsPerSecond + (frame_index % r * kMicrosecondsPerSecond + r / 2) / r;
}

// Rounds down, unlike the stamps.
uint64_t SoundFramesBefore(machine::Time t, int rate) {
  const auto r = static_cast<uint64_t>(rate);
  return t / machine::kUnitsPerSecond * r + t % machine::kUnitsPerSecond * r / machine::kUnitsPerSecond;
}

}  // namespace host
