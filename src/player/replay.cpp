#include "player/replay.h"

#include <algorithm>


namespace player {

void LiveKeyLog::DropFrom(machine::Time from) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [from](const Entry& e) { return e.when >= from; }),
                 entries_.end());
}

void LiveKeyLog::PressAgain(machine::Machine& pc) const {
  for (const Entry& e : entries_) pc.keyboard().QueueScanCode(e.when, e.byte);
}

ReplayToTarget::ReplayToTarget(machine::Machine& pc, machine::Time target, std::function<bool()> check,
                               std::function<void(const machine::Frame*)> arrived)
    : pc_(pc), target_(target), check_(std::move(check)), arrived_call_(std::move(arrived)) {
  event_ = pc_.scheduler().Hook(machine::EventId::kHostPace, &ReplayToTarget::OnPace, this);
  pc_.scheduler().Schedule(machine::EventId::kHostPace, std::min(pc_.now() + kCheckEvery, target_));
}

bool ReplayToTarget::WantsPicture(machine::Time frame_start, machine::Time frame_period) {
  // The frame starting now is completed about a period later; keep a
  // margin of a period either side for timing changes.
  return !arrived_ && (!shown_ || frame_start + 3 * frame_period >= target_);
}

void ReplayToTarget::OnFrame(const machine::Frame& frame) {
  if (arrived_ || frame.pixels.empty() || frame.time > target_) return;
  shown_ = frame;
}

void ReplayToTarget::OnPace(void* self, machine::Time due) {
  auto& replay = *static_cast<ReplayToTarget*>(self);
  if (replay.check_ && replay.check_()) return;
  if (replay.pc_.now() < replay.target_) {
    replay.pc_.scheduler().Schedule(machine::EventId::kHostPace, std::min(due + kCheckEvery, replay.target_));
    return;
  }
  // From here the pacing point belongs to whoever watches the run: its
  // hook takes the slot over, and this one's end leaves it alone.
  replay.arrived_ = true;
  replay.arrived_call_(replay.shown_ ? &*replay.shown_ : nullptr);
}

}  // namespace player
