// One frame sink in front of several (window, captures).
#pragma once
#include <vector>

#include "machine/frame_sink.h"

namespace host {

// Passes each frame on to its sinks in the order they were added, and wants a picture when at
// least one of them does. It doesn't own the sinks, which must stay valid while frames arrive.
class FrameFanout final : public machine::FrameSink {
 public:
  void Add(machine::FrameSink* sink) {
    if (sink) sinks_.push_back(sink);
  }
  bool empty() const { return sinks_.empty(); }
  bool WantsPicture(machine::Time start, machine::Time period) override {
    bool wanted = false;
    // `|=` does not short-circuit, so later sinks are still asked after one has said yes.
    for (machine::FrameSink* s : sinks_) wanted |= s->WantsPicture(start, period);
    return wanted;
  }
  void OnFrame(const machine::Frame& frame) override {
    for (machine::FrameSink* s : sinks_) s->OnFrame(frame);
  }

 private:
  std::vector<machine::FrameSink*> sinks_;
};

}  // namespace host
