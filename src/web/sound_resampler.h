// The sound card's output, whose rate follows its active-voice count, at the
// rate of the browser's audio context: cubic (Catmull-Rom) interpolation
// that carries its position and last input frames from one block to the
// next and across rate changes, so the stream has no seams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace web {

class SoundResampler {
 public:
  explicit SoundResampler(double output_rate) : output_rate_(output_rate) {}

  // Interleaved stereo frames at `input_rate`; float frames in -1..1 are
  // appended to `out`.
  void Process(double input_rate, const int16_t* left_right, size_t frames, std::vector<float>& out);

 private:
  double output_rate_;
  std::vector<float> input_;  // interleaved; starts with the frames kept from the last block
  double position_ = 1.0;     // of the next output frame, in frames of input_
  double step_ = 0;           // input frames an output frame, at the rate of the frames the position is in
};

}  // namespace web
