// Where the run's sound goes besides the WAV file and the audio device (the
// video recorder): the same 48000 Hz stereo frames the WAV file gets, in
// order, from the start of the run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void OnSound(const int16_t* left_right, size_t frames) = 0;
};

}  // namespace host
