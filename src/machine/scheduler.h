// Timed device events.
//
// Each device owns fixed event slots, keyed by device and kind, through the
// hook it keeps: the slot's handler is its own from the hook's making, and
// the hook's end cancels the event and empties the slot. The machine keeps
// the earliest due time in `next_event`, so the access fast path is one
// comparison; everything else happens here, on the slow path.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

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

class Scheduler;

// An event slot's handler, from the hook's making to its end (or Release),
// when the event is cancelled and the slot left without a handler.
// Movable, not copyable; an empty hook holds nothing.
class [[nodiscard]] EventHook {
 public:
  EventHook() = default;
  EventHook(EventHook&& other) noexcept { *this = std::move(other); }
  EventHook& operator=(EventHook&& other) noexcept;
  EventHook(const EventHook&) = delete;
  EventHook& operator=(const EventHook&) = delete;
  ~EventHook() { Release(); }
  void Release();

 private:
  friend class Scheduler;
  EventHook(Scheduler* scheduler, EventId id, uint32_t hooking)
      : scheduler_(scheduler), id_(id), hooking_(hooking) {}

  Scheduler* scheduler_ = nullptr;
  EventId id_ = EventId::kCount;
  uint32_t hooking_ = 0;  // which hooking of the slot this is
};

class Scheduler {
 public:
  Scheduler() { due_.fill(kNever); }

  // `handler` runs with `context` when the event `id` comes due, until the
  // hook ends. A later hook of the same slot takes it over; the end of the
  // earlier one then leaves the slot alone.
  EventHook Hook(EventId id, EventHandler handler, void* context) {
    slots_[Index(id)] = {handler, context};
    return EventHook(this, id, ++hookings_[Index(id)]);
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
  friend class EventHook;
  void Unhook(EventId id, uint32_t hooking) {
    if (hookings_[Index(id)] != hooking) return;
    Cancel(id);
    slots_[Index(id)] = {};
  }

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
  std::array<uint32_t, kSlots> hookings_{};  // hooks made of each slot so far
};

inline EventHook& EventHook::operator=(EventHook&& other) noexcept {
  if (this != &other) {
    Release();
    scheduler_ = std::exchange(other.scheduler_, nullptr);
    id_ = other.id_;
    hooking_ = other.hooking_;
  }
  return *this;
}

inline void EventHook::Release() {
  if (scheduler_) std::exchange(scheduler_, nullptr)->Unhook(id_, hooking_);
}

}  // namespace machine
