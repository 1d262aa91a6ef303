#include "web/sound_resampler.h"

#include <cmath>

namespace web {
namespace {

float CatmullRom(float a, float b, float c, float d, float t) {
  return b + 0.5f * t * (c - a + t * (2.0f * a - 5.0f * b + 4.0f * c - d + t * (3.0f * (b - c) + d - a)));
}

}  // namespace

void SoundResampler::Process(double input_rate, const int16_t* left_right, size_t frames, std::vector<float>& out) {
  if (input_.empty()) input_.assign(2, 0.0f);  // one frame of silence before the first
  const double step = input_rate / output_rate_;
  // Frames before `boundary` came at the previous rate: the position moves
  // through them at the previous step, and through the new ones at the new.
  const double boundary = static_cast<double>(input_.size() / 2);
  if (step_ == 0) step_ = step;
  for (size_t i = 0; i < 2 * frames; ++i) input_.push_back(static_cast<float>(left_right[i]) / 32768.0f);
  const size_t have = input_.size() / 2;
  // Each output frame needs the input frame before its position and two after.
  while (static_cast<size_t>(position_) + 2 < have) {
    const size_t i = static_cast<size_t>(position_);
    const float t = static_cast<float>(position_ - static_cast<double>(i));
    for (int ch = 0; ch < 2; ++ch) {
      const float* p = &input_[2 * (i - 1) + ch];
      out.push_back(CatmullRom(p[0], p[2], p[4], p[6], t));
    }
    if (position_ < boundary && position_ + step_ > boundary) {
      const double left_over = 1.0 - (boundary - position_) / step_;  // of this output step, in the new frames
      position_ = boundary + left_over * step;
    } else {
      position_ += position_ < boundary ? step_ : step;
    }
  }
  if (position_ >= boundary) step_ = step;
  // Keep the frames the next output frames still need.
  const size_t keep_from = static_cast<size_t>(position_) - 1;
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(2 * keep_from));
  position_ -= static_cast<double>(keep_from);
}

}  // namespace web
