// Seeking by replay. The machine is deterministic: the show at time T is
// what a fresh machine shows after running from the start to T with the
// same options, the same start clock and the same keys pressed at the same
// show times. So a seek abandons the running machine (SeekRequest unwinds it
// to the host), builds a new one, presses the live keys again and runs it
// headless to T, composing only the picture on the screen at T and keeping
// no sound; at T the run is handed over to the window and the audio device.
// Nothing here knows the window: any front end can watch a run this way.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/frame_sink.h"
#include "machine/machine.h"

namespace player {

// Thrown from a pacing point of a watched run: start a fresh run to `seconds`.
struct SeekRequest {
  double seconds = 0;
};

// The keys pressed live (in the window), each byte at its show time.
class LiveKeyLog {
 public:
  struct Entry {
    machine::Time when;
    uint8_t byte;
  };
  void Add(machine::Time when, uint8_t byte) { entries_.push_back({when, byte}); }
  // A seek back to `from` leaves the later keys in the abandoned run.
  void DropFrom(machine::Time from);
  // Queues every logged key on a fresh machine's keyboard.
  void PressAgain(machine::Machine& pc) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The headless stretch of a replay: every few milliseconds of show time a
// pacing point calls `check` (the watcher looks for a stop request, or
// hands control back to its face; true: the run is ending, no more
// checks), and at the target it calls `arrived` with the picture on the
// screen then (null before the first frame), the same one --screenshot T
// gives. Meanwhile only the frames that can be that picture are composed.
class ReplayToTarget final : public machine::FrameSink {
 public:
  static constexpr machine::Time kCheckEvery = machine::MillisecondsToUnits(10);

  ReplayToTarget(machine::Machine& pc, machine::Time target, std::function<bool()> check,
                 std::function<void(const machine::Frame*)> arrived);
  ReplayToTarget(const ReplayToTarget&) = delete;
  ReplayToTarget& operator=(const ReplayToTarget&) = delete;

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& frame) override;
  bool arrived() const { return arrived_; }
  // A later target, not before the present time: the same run goes on to it.
  void Retarget(machine::Time target) { target_ = target; }
  machine::Time target() const { return target_; }

 private:
  static void OnPace(void* self, machine::Time due);

  machine::Machine& pc_;
  machine::Time target_;
  std::function<bool()> check_;
  std::function<void(const machine::Frame*)> arrived_call_;
  std::optional<machine::Frame> shown_;  // the last frame completed by now
  bool arrived_ = false;
  machine::EventHook event_;
};

}  // namespace player
