// The analog stage after the sound card's DAC: a fixed line gain with a
// soft knee near full scale, so that a song mixed with the player's
// headroom (its loudest note is 18.8 dB below the card's full scale) plays
// at a useful level, and a loud module bends instead of clipping hard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

constexpr double kDefaultLineGainDb = 9.0;

class LineGain {
 public:
  explicit LineGain(double gain_db);
  // `frames` stereo frames in, the same number out.
  void Apply(const int16_t* left_right, size_t frames, std::vector<int16_t>& out) const;
  int16_t ApplyOne(int16_t sample) const;

 private:
  double gain_;
};

}  // namespace player
