// Timed device events.
//
// Each device owns fixed event slots, keyed by device and kind. The machine
// keeps the earliest due time in `next_event`, so the access fast path is one
// comparison; everything else happens here, on the slow path.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/time.h"

namespace machine {

enum class EventId : uint8_t {
  kPit,        // PIT channel 0 output edge
  kKeyboard,   // next queued scan code
  kVgaBeam,    // beam position events (line, retrace)
  kGf1Mix,     // mixing chunk of the sound card
  kHostPace,   // host pacing point (window, audio, progress)
  kHostStop,   // scripted end of the run
  kHostProgress,  // progress display of a headless run
  kHostAudio,     // host takes the sound card's output (WAV, audio device pacing)
  kCount
};

using EventHandler = void (*)(void* context, Time due);

class Scheduler {
 public:
  Scheduler() { due_.fill(kNever); }

  void SetHandler(EventId id, EventHandler handler, void* context) {
    slots_[Index(id)] = {handler, context};
  }
  // Arms (or re-arms) the event; a time in the past fires at the next access.
  void Schedule(EventId id, Time when) {
    due_[Index(id)] = when;
    if (when < next_) next_ = when;
  }
  void Cancel(EventId id) {
    due_[Index(id)] = kNever;
    Recompute();
  }
  Time DueTime(EventId id) const { return due_[Index(id)]; }
  Time next() const { return next_; }

  // Fires every event due at or before `now`, earliest first. A handler may
  // re-arm its own slot or others.
  void RunDue(Time now) {
    for (;;) {
      size_t best = kSlots;
      Time best_time = kNever;
      for (size_t i = 0; i < kSlots; ++i) {
        if (due_[i] < best_time) {
          best_time = due_[i];
          best = i;
        }
      }
      if (best == kSlots || best_time > now) break;
      due_[best] = kNever;
      if (slots_[best].handler) slots_[best].handler(slots_[best].context, best_time);
    }
    Recompute();
  }

 private:
  static constexpr size_t kSlots = static_cast<size_t>(EventId::kCount);
  static constexpr size_t Index(EventId id) { return static_cast<size_t>(id); }
  void Recompute() {
    next_ = kNever;
    for (Time t : due_) next_ = t < next_ ? t : next_;
  }

  struct Slot {
    EventHandler handler = nullptr;
    void* context = nullptr;
  };
  std::array<Time, kSlots> due_{};
  std::array<Slot, kSlots> slots_{};
  Time next_ = kNever;
};

}  // namespace machine
