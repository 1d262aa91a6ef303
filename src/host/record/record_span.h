// Which stretch of a run a recording keeps, and how its pictures are timed.
//
// A recording starts at `origin` (--from, 0 by default): its video and sound
// start at time 0 there, with the picture on screen at that moment (the one
// --screenshot gives: the last frame completed at or before it). The frames
// whose scan begins after it follow, keeping their own times (each from the
// start of its scan; a frame under way at the origin is left out), or, with a
// frame rate, frame n of the video shows the picture on screen at origin +
// n / rate by the same rule as a screenshot.
//
// With --until T the last picture is the one on screen at T, as at the start.
//
// A recording encoded in stretches side by side (split_recording.h) gives
// each stretch the same origin and its own [from, to): the stretch of a
// variable-rate video starts with the first frame whose scan begins at or
// after `from` and whose picture differs from the one before it (the whole
// recording leaves out a picture that repeats the one before), and keeps
// the frames whose scan begins before `to`; the
// stretch of a constant-rate video keeps the frames whose moments fall in
// [from, to). Either way every picture and time stamp is the one the whole
// recording has there.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "machine/time.h"

namespace host {

struct RecordSpan {
  machine::Time origin = 0;
  // A stretch of the recording: from == origin for the first one.
  machine::Time from = 0;
  std::optional<machine::Time> to;  // nothing: to the end of the run
  int fps = 0;                      // 0: the program's own frame times
  // --until: the last picture is the one on screen then; frames completed
  // while the program ends are left out.
  std::optional<machine::Time> until;
  bool stretch() const { return from != origin || to.has_value(); }
};

// Where a stretch's process notes when its first picture begins, in
// microseconds after the origin (where it joins the one before), or
// kNoStretchStart when it has none (the picture did not change in it).
std::filesystem::path StretchStartFile(const std::filesystem::path& stretch_video);
constexpr const char* kNoStretchStart = "none";

// The moment of constant-rate frame `n`, counted from the origin.
constexpr machine::Time FrameMoment(machine::Time origin, uint64_t n, int fps) {
  const auto rate = static_cast<uint64_t>(fps);
  return origin + n / rate * machine::kUnitsPerSecond + n % rate * machine::kUnitsPerSecond / rate;
}

// The first constant-rate frame whose moment is at or after `t`.
uint64_t FirstFrameAtOrAfter(machine::Time origin, machine::Time t, int fps);

}  // namespace host
