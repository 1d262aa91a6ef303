#include "player/inside_view/held_inside_view.h"

#include "player/inside_view/inside_picture.h"

namespace player {

HeldInsideView::HeldInsideView(std::string module_name, std::vector<std::string> part_names, bool shown)
    : module_name_(std::move(module_name)), part_names_(std::move(part_names)), shown_(shown) {}

void HeldInsideView::BeginRun(machine::Machine& pc) {
  pc_ = &pc;
  InsideTracker::PrepareMachine(pc);
  InsideTracker::ShowScopes(pc, shown_);
  tracker_ = std::make_unique<InsideTracker>(module_name_, part_names_);
}

void HeldInsideView::SetShown(bool shown) {
  shown_ = shown;
  kept_.fill(false);
  if (pc_) InsideTracker::ShowScopes(*pc_, shown_);
}

void HeldInsideView::Hold(size_t slot, const machine::Frame& frame) {
  if (!shown_ || !pc_ || !tracker_) return;
  held_[slot % kSlots] = tracker_->Update(*pc_, frame);
  kept_[slot % kSlots] = true;
}

const machine::Frame* HeldInsideView::Draw(size_t slot) {
  if (!shown_ || !tracker_) return nullptr;
  if (kept_[slot % kSlots] || picture_.pixels.empty()) DrawInsideView(held_[slot % kSlots], picture_);
  return &picture_;
}

}  // namespace player
