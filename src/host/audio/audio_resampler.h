// Resamples the sound card's output (617400 / active voices frames a second,
// a rate that changes when the program sets another voice count) to a fixed
// rate for the WAV recording, with libsoxr at high quality.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace host {

class AudioResampler {
 public:
  explicit AudioResampler(int output_rate);
  ~AudioResampler();
  AudioResampler(const AudioResampler&) = delete;
  AudioResampler& operator=(const AudioResampler&) = delete;

  // Interleaved stereo frames put out with `voices` active; the resampled
  // frames are appended to `out`. A new voice count ends the previous run
  // (its tail is flushed) and starts a new one.
  void Process(int voices, const int16_t* left_right, size_t frames, std::vector<int16_t>& out);
  // Flushes what the filter still holds.
  void Finish(std::vector<int16_t>& out);

 private:
  void Flush(std::vector<int16_t>& out);

  int output_rate_;
  int voices_ = 0;
  soxr* soxr_ = nullptr;
};

}  // namespace host
