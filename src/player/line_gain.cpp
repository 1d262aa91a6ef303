/*
 * Scales each sample to the range -1 to 1, multiplies it by the gain and bends what passes the
 * knee, with no state kept between samples.
 */
#include "player/line_gain.h"

#include <cmath>

namespace player {
namespace {

// Above the knee the level is compressed smoothly toward full scale.
constexpr double kKnee = 0.8;

double SoftLimit(double x) {
  const double a = std::fabs(x);
  if (a <= kKnee) return x;
  const double room = 1.0 - kKnee;
  // The slope is 1 at the knee, so the curve joins without a corner; 1.0 comes out as about 0.952.
  const double bent = kKnee + room * std::tanh((a - kKnee) / room);
  return x < 0 ? -bent : bent;
}

}  // namespace

LineGain::LineGain(double gain_db) : gain_(std::pow(10.0, gain_db / 20.0)) {}

int16_t LineGain::ApplyOne(int16_t sample) const {
  const double y = SoftLimit(sample / 32768.0 * gain_) * 32768.0;
  // A level bent to 1.0 gives 32768, one more than int16_t holds.
  return static_cast<int16_t>(std::lround(std::fmin(32767.0, std::fmax(-32768.0, y))));
}

void LineGain::Apply(const int16_t* left_right, size_t frames, std::vector<int16_t>& out) const {
  out.resize(2 * frames);
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = ApplyOne(left_right[i]);
}

}  // namespace player
