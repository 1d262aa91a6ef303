// Timestamps of a recording, in microseconds of virtual time.
//
// Each picture is stamped with the virtual time its scan began, so a frame
// lasts as long as the display showed it: 1/70.086 s in the 400-line modes,
// 1/59.94 s in the 480-line mode, and whatever a mode change leaves between
// two frames. Sound is stamped by its sample count, which starts with the
// machine, so both tracks share the machine's clock.
#pragma once
#include <cstdint>
#include <optional>

#include "machine/time.h"

namespace host {

// Virtual time in whole microseconds, rounded to nearest.
uint64_t UnitsToMicroseconds(machine::Time t);

class VideoTimeline {
 public:
  // The stamp of the next frame, whose scan began at `shown_at`; nothing
  // when it would not come after the previous frame's (the frame is then
  // left out). The first frame is stamped 0: it stands for the picture from
  // the start of the run.
  std::optional<uint64_t> Stamp(machine::Time shown_at);
  // The same for a time already in microseconds after the origin.
  std::optional<uint64_t> StampMicroseconds(uint64_t us);
  // The time that is 0 in the video (a recording from a later start).
  void SetOrigin(machine::Time origin) { origin_us_ = UnitsToMicroseconds(origin); }
  // `t` in microseconds after the origin (0 before it).
  uint64_t Since(machine::Time t) const {
    const uint64_t us = UnitsToMicroseconds(t);
    return us > origin_us_ ? us - origin_us_ : 0;
  }
  uint64_t frames() const { return frames_; }

 private:
  uint64_t frames_ = 0;
  uint64_t last_us_ = 0;
  // Subtracted in microseconds, so that the stretches of a recording stamp
  // every frame as the whole recording does.
  uint64_t origin_us_ = 0;
};

// The stamp of sound sample `frame_index` at `rate` frames a second.
uint64_t AudioStamp(uint64_t frame_index, int rate);
// How many sound frames at `rate` come before virtual time `t`.
uint64_t SoundFramesBefore(machine::Time t, int rate);

}  // namespace host
