// Pacing of a windowed run: at every frame boundary the virtual clock waits
// for the wall clock, so the show runs at its own speed.
//
// The window arms a pacing point (EventId::kHostPace) when a frame is
// complete; the point runs at the next access, calls the window's work
// (present, events) and then sleeps until the wall clock has caught up with
// the virtual time since the run began. A host that falls behind by more
// than kMaxLagSeconds (a dragged window, a slow machine) starts afresh
// rather than racing to catch up. Headless runs have no pacer.
#pragma once
#include <chrono>
#include <functional>

#include "machine/machine.h"

namespace host {

class Pacer {
 public:
  static constexpr double kMaxLagSeconds = 0.25;

  Pacer(machine::Machine& pc, std::function<void()> at_pace);
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  // A frame boundary: pace at the next access.
  void ArmNow();
  // The audio device paces the run from now on (host/sdl_audio.h): pacing
  // points still do the window's work but no longer wait for the wall clock,
  // so the two clocks never pull against each other.
  void FollowAudio() { follow_audio_ = true; }

 private:
  static void OnEvent(void* self, machine::Time due);
  void Pace();

  machine::Machine& pc_;
  std::function<void()> at_pace_;
  bool started_ = false;
  bool follow_audio_ = false;
  std::chrono::steady_clock::time_point wall_base_;
  machine::Time virtual_base_ = 0;
  machine::EventHook event_;
};

}  // namespace host
