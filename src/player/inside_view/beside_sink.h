// The show and the inside view side by side, for a sink that wants one
// picture a frame (a recording): every frame with a picture is drawn into
// the view and handed on beside it; the sink's own choice of which frames
// it wants is kept.
#pragma once
#include <string>

#include "machine/frame_sink.h"
#include "machine/machine.h"
#include "player/inside_view/inside_view.h"

namespace player {

class BesideSink final : public machine::FrameSink {
 public:
  // `pc` is prepared for the view (InsideTracker::PrepareMachine).
  BesideSink(machine::Machine& pc, machine::FrameSink& target, std::string module_name)
      : pc_(pc), target_(target), view_(std::move(module_name)) {}

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override {
    return target_.WantsPicture(frame_start, frame_period);
  }
  void OnFrame(const machine::Frame& frame) override {
    if (frame.pixels.empty()) {
      target_.OnFrame(frame);
      return;
    }
    view_.Draw(pc_, frame);
    target_.OnFrame(view_.Beside(frame));
  }

 private:
  machine::Machine& pc_;
  machine::FrameSink& target_;
  InsideView view_;
};

}  // namespace player
