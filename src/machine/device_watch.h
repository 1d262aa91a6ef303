// What the devices did lately, for a host that shows the machine at work:
// the interrupts delivered (with the marker counts their handlers made),
// the DAC entries completed, the GF1 voices started and the marker states
// set, each with its virtual time. Off by default; while off every hook
// returns at its first test. It only records: nothing here charges time or
// changes a device.
//
// Entries older than kKeep before the newest are dropped as new ones come,
// so a long run keeps only the last few frames' worth.
#pragma once
#include <cstdint>
#include <deque>
#include <type_traits>

#include "machine/time.h"

namespace machine {

struct WatchedInterrupt {
  Time when = 0;
  Time end = 0;  // when its handler returned (kNever while it runs)
  int irq = 0;
  // The first marker count the handler made (0 tag: none), e.g. the timer
  // slot it served.
  uint16_t count_tag = 0;
  uint16_t count_index = 0;
};

struct WatchedDacWrite {
  Time when = 0;
  uint8_t entry = 0;
};

struct WatchedVoiceStart {
  Time when = 0;
  int voice = 0;
};

struct WatchedState {
  Time when = 0;
  uint16_t tag = 0;
  uint16_t value = 0;
};

class DeviceWatch {
 public:
  static constexpr Time kKeep = MillisecondsToUnits(1000);

  void SetOn(bool on) { on_ = on; }
  bool on() const { return on_; }

  // The machine's hooks.
  void OnInterrupt(Time when, int irq) {
    if (!on_) return;
    Prune(interrupts_, when);
    interrupts_.push_back({when, kNever, irq, 0, 0});
    open_.push_back(interrupts_.size() - 1);
  }
  void OnInterruptReturn(Time when) {
    if (!on_ || open_.empty()) return;
    interrupts_[open_.back()].end = when;
    open_.pop_back();
  }
  void OnCount(uint16_t tag, uint16_t index) {
    if (!on_ || open_.empty()) return;
    WatchedInterrupt& i = interrupts_[open_.back()];
    if (i.count_tag != 0) return;
    i.count_tag = tag;
    i.count_index = index;
  }
  void OnDacEntry(Time when, int entry) {
    if (!on_) return;
    Prune(dac_writes_, when);
    dac_writes_.push_back({when, static_cast<uint8_t>(entry)});
  }
  void OnVoiceStart(Time when, int voice) {
    if (!on_) return;
    Prune(voice_starts_, when);
    voice_starts_.push_back({when, voice});
  }
  void OnState(Time when, uint16_t tag, uint16_t value) {
    if (!on_) return;
    Prune(states_, when);
    states_.push_back({when, tag, value});
  }

  const std::deque<WatchedInterrupt>& interrupts() const { return interrupts_; }
  const std::deque<WatchedDacWrite>& dac_writes() const { return dac_writes_; }
  const std::deque<WatchedVoiceStart>& voice_starts() const { return voice_starts_; }
  const std::deque<WatchedState>& states() const { return states_; }

 private:
  template <class Entry>
  void Prune(std::deque<Entry>& log, Time now) {
    // An interrupt still being handled keeps its place (open_ indexes it).
    if constexpr (std::is_same_v<Entry, WatchedInterrupt>) {
      if (!open_.empty()) return;
    }
    while (!log.empty() && log.front().when + kKeep < now) log.pop_front();
  }

  bool on_ = false;
  std::deque<WatchedInterrupt> interrupts_;
  std::deque<size_t> open_;  // interrupts whose handlers are running, innermost last
  std::deque<WatchedDacWrite> dac_writes_;
  std::deque<WatchedVoiceStart> voice_starts_;
  std::deque<WatchedState> states_;
};

}  // namespace machine
