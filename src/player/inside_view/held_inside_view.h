// The inside view of a watched run. While it is shown, the model of every
// frame the window holds is kept with it (the machine runs ahead of the
// picture by the sound queued), and the view is drawn only for the frame
// presented, from that frame's own model. While hidden it costs nothing
// but the machine's device watch, which a watched run keeps from its start
// so that the view can be shown at any moment.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "machine/frame_sink.h"
#include "machine/machine.h"
#include "player/inside_view/inside_model.h"
#include "player/inside_view/inside_tracker.h"

namespace player {

class HeldInsideView {
 public:
  // `slots`: as many as the frames' ring starts with.
  HeldInsideView(std::string module_name, std::vector<std::string> part_names, bool shown, size_t slots);

  // A fresh machine (a run or a seek's replay), before its program starts.
  void BeginRun(machine::Machine& pc);
  void EndRun() { pc_ = nullptr; }
  void SetShown(bool shown);
  bool shown() const { return shown_; }

  // `frame` is held in `slot`: its model is kept there while shown.
  void Hold(size_t slot, const machine::Frame& frame);
  // The frames' ring grew to `slots`, its oldest frame moved from `first`
  // to slot 0 (as std::rotate leaves it): the models move with them.
  void Reslot(size_t first, size_t slots);
  // The view of the frame held in `slot`; null while hidden. A frame held
  // before the view was shown has no model: the last view drawn stands.
  const machine::Frame* Draw(size_t slot);

 private:
  std::string module_name_;
  std::vector<std::string> part_names_;
  bool shown_;
  machine::Machine* pc_ = nullptr;
  std::unique_ptr<InsideTracker> tracker_;
  // One for each slot of the frames' ring (as many as it has).
  std::vector<InsideModel> held_;
  std::vector<bool> kept_;  // a model was kept for the frame in the slot
  machine::Frame picture_;
};

}  // namespace player
