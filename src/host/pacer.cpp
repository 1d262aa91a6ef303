/*
 * Holds the virtual clock back to the wall clock by sleeping in a scheduler event. ArmNow
 * schedules the event at the current virtual time, and Pace runs the window's work before it
 * decides whether to sleep.
 */
#include "host/pacer.h"

#include <thread>

namespace host {

Pacer::Pacer(machine::Machine& pc, std::function<void()> at_pace)
    : pc_(pc), at_pace_(std::move(at_pace)), event_(pc.scheduler().Hook(machine::EventId::kHostPace, &Pacer::OnEvent, this)) {}

void Pacer::ArmNow() { pc_.scheduler().Schedule(machine::EventId::kHostPace, pc_.now()); }

void Pacer::OnEvent(void* self, machine::Time /*due*/) { static_cast<Pacer*>(self)->Pace(); }

void Pacer::Pace() {
  if (at_pace_) at_pace_();
  if (follow_audio_) return;
  const auto wall_now = std::chrono::steady_clock::now();
  const machine::Time now = pc_.now();
  if (!started_) {
    started_ = true;
    wall_base_ = wall_now;
    virtual_base_ = now;
    return;
  }
  const auto target = wall_base_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(machine::UnitsToSeconds(now - virtual_base_)));
  // The two bases must move together, or the next target would be wrong. At 0.3 s behind they
  // restart from now; at 0.1 s behind the sleep returns at once and the lag can be made up.
  if (wall_now - target > std::chrono::duration<double>(kMaxLagSeconds)) {
    wall_base_ = wall_now;
    virtual_base_ = now;
    return;
  }
  std::this_thread::sleep_until(target);
}

}  // namespace host
