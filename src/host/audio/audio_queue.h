// The sound on its way to the audio device: the card's frames resampled
// with libsoxr to the device's rate (16-bit stereo), kept until the device's
// callback takes them. SDL2's own stream resampler is not used: in the SDL
// of this platform it loses frames when fed in small pieces, as the card's
// output comes. Not thread-safe: the device wraps every call in its lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/audio_resampler.h"

namespace host {

class AudioQueue {
 public:
  explicit AudioQueue(int device_rate) : rate_(device_rate), resampler_(device_rate) {}

  // Interleaved stereo frames put out with `voices` active on the card.
  void Put(int voices, const int16_t* left_right, size_t frames);
  // Pushes out what the resampler still holds (the end of the sound).
  void Finish();
  // Copies up to `frames` device frames to `out`; returns how many there were.
  size_t Get(int16_t* out, size_t frames);
  size_t queued_frames() const { return (samples_.size() - read_) / 2; }
  double queued_seconds() const { return static_cast<double>(queued_frames()) / rate_; }

 private:
  void Append();

  int rate_;
  AudioResampler resampler_;
  std::vector<int16_t> samples_;
  size_t read_ = 0;  // samples already taken
  std::vector<int16_t> scratch_;
};

}  // namespace host
