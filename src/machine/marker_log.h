// The debug marker port: the program names the stretch of the show it is
// entering and counts the frames it draws there, as a program running on
// an emulator writes to its debug port. Nothing of this exists on a real
// PC; it costs the program no time. The host reads it for the run report
// and the window title.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/time.h"

namespace machine {

struct MarkedStretch {
  std::string name;
  Time start = 0;
  Time end = 0;
  bool ended = false;
  uint64_t frames = 0;
};

// A point of the show the program marks with a tag and three values (a row
// the music player starts, for one); the tag says what the values mean.
struct MarkedEvent {
  Time when = 0;
  uint16_t tag = 0;
  uint16_t a = 0, b = 0, c = 0;
};

class MarkerLog {
 public:
  // Opens a stretch; one still open is ended here first.
  void Begin(std::string_view name, Time now) {
    End(now);
    stretches_.push_back({std::string(name), now, now, false, 0});
  }
  void End(Time now) {
    if (!open()) return;
    stretches_.back().end = now;
    stretches_.back().ended = true;
  }
  // Frames drawn outside a stretch are not counted.
  void CountFrame() {
    if (open()) ++stretches_.back().frames;
  }
  bool open() const { return !stretches_.empty() && !stretches_.back().ended; }
  // The stretch the show is in, or null between stretches.
  const MarkedStretch* current() const { return open() ? &stretches_.back() : nullptr; }
  const std::vector<MarkedStretch>& stretches() const { return stretches_; }

  void Event(uint16_t tag, uint16_t a, uint16_t b, uint16_t c, Time now) { events_.push_back({now, tag, a, b, c}); }
  const std::vector<MarkedEvent>& events() const { return events_; }

  // How often something happened, without its times: one count per tag and
  // index (a slot number, say; 0 where the tag needs none).
  void Count(uint16_t tag, uint16_t index) { ++counts_[Key(tag, index)]; }
  uint64_t count(uint16_t tag, uint16_t index = 0) const {
    const auto it = counts_.find(Key(tag, index));
    return it == counts_.end() ? 0 : it->second;
  }

  // A state the program is in (a service installed, a position reached):
  // the latest value set under the tag, 0 before any.
  void SetState(uint16_t tag, uint16_t value) { states_[tag] = value; }
  uint16_t state(uint16_t tag) const {
    const auto it = states_.find(tag);
    return it == states_.end() ? 0 : it->second;
  }

 private:
  static uint32_t Key(uint16_t tag, uint16_t index) { return uint32_t{tag} << 16 | index; }

  std::vector<MarkedStretch> stretches_;
  std::vector<MarkedEvent> events_;
  std::map<uint32_t, uint64_t> counts_;
  std::map<uint16_t, uint16_t> states_;
};

}  // namespace machine
