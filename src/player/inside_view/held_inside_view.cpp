/*
 * Keeps a model and a flag for each slot of a ring of frames, and draws a slot's model only when
 * asked. BeginRun must come first, as Hold reads the live machine through the tracker made there;
 * Draw needs only what was held, so it still works after EndRun.
 */
#include "player/inside_view/held_inside_view.h"

#include "player/inside_view/inside_picture.h"

#include <algorithm>

namespace player {

HeldInsideView::HeldInsideView(std::string module_name, std::vector<std::string> part_names, bool shown,
                               size_t slots)
    : module_name_(std::move(module_name)),
      part_names_(std::move(part_names)),
      shown_(shown),
      held_(slots),
      kept_(slots, false) {}

void HeldInsideView::BeginRun(machine::Machine& pc) {
  pc_ = &pc;
  InsideTracker::PrepareMachine(pc);
  InsideTracker::ShowScopes(pc, shown_);
  tracker_ = std::make_unique<InsideTracker>(module_name_, part_names_);
}

void HeldInsideView::SetShown(bool shown) {
  shown_ = shown;
  // Hold leaves the slots alone while hidden, so a flag left set would pass off an old model as a
  // newer frame's.
  kept_.assign(kept_.size(), false);
  if (pc_) InsideTracker::ShowScopes(*pc_, shown_);
}

void HeldInsideView::Hold(size_t slot, const machine::Frame& frame) {
  if (!shown_ || !pc_ || !tracker_) return;
  held_[slot % held_.size()] = tracker_->Update(*pc_, frame);
  kept_[slot % kept_.size()] = true;
}

void HeldInsideView::Reslot(size_t first, size_t slots) {
  const auto by = static_cast<std::ptrdiff_t>(first % held_.size());
  // Rotating comes before resizing; the other way round, the new empty slots would land between
  // the old frames.
  std::rotate(held_.begin(), held_.begin() + by, held_.end());
  std::rotate(kept_.begin(), kept_.begin() + by, kept_.end());
  held_.resize(slots);
  kept_.resize(slots, false);
}

const machine::Frame* HeldInsideView::Draw(size_t slot) {
  if (!shown_ || !tracker_) return nullptr;
  // With no picture drawn yet, the slot's model is used even if its flag is unset.
  if (kept_[slot % kept_.size()] || picture_.pixels.empty()) DrawInsideView(held_[slot % held_.size()], picture_);
  return &picture_;
}

}  // namespace player
