// --record as the run sees it: frames and sound go in, and at the end of
// the run the video is finished. One encoder, or stretches encoded side by
// side (split_recording.h).
#pragma once
#include <cstdint>

#include "host/audio/sound_sink.h"
#include "host/cli/problem.h"
#include "machine/frame_sink.h"
#include "machine/marker_log.h"
#include "machine/time.h"

namespace host {

class Recording : public machine::FrameSink, public SoundSink {
 public:
  // Starts the encoders; a problem when they cannot start.
  virtual Problem Start() = 0;
  // At the end of the run (`end`, its last virtual time, and the parts the
  // program marked): a problem when the video could not be completed.
  virtual Problem Finish(machine::Time end, const machine::MarkerLog& markers) = 0;
  // The frames of the show the video holds.
  virtual uint64_t frames() const = 0;
};

}  // namespace host
