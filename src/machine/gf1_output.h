// The stream of stereo frames the GF1 has put out and the host has not taken
// yet. The output rate follows the active-voice count, so the stream is a run
// of segments, each at one rate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

class Gf1Output {
 public:
  // Frames of interleaved left/right 16-bit samples at the rate of `voices`.
  void Append(int voices, const int16_t* left_right, size_t frames) {
    if (frames == 0) return;
    if (segments_.empty() || segments_.back().voices != voices) segments_.push_back({voices, samples_.size() / 2});
    samples_.insert(samples_.end(), left_right, left_right + 2 * frames);
  }
  size_t frames() const { return samples_.size() / 2; }

  // Hands every segment to `take(voices, left_right, frames)` in order, then
  // forgets them.
  template <class Take>
  void Drain(Take&& take) {
    for (size_t i = 0; i < segments_.size(); ++i) {
      const size_t first = segments_[i].first_frame;
      const size_t last = i + 1 < segments_.size() ? segments_[i + 1].first_frame : frames();
      take(segments_[i].voices, samples_.data() + 2 * first, last - first);
    }
    samples_.clear();
    segments_.clear();
  }

 private:
  struct Segment {
    int voices;
    size_t first_frame;
  };
  std::vector<int16_t> samples_;
  std::vector<Segment> segments_;
};

}  // namespace machine
