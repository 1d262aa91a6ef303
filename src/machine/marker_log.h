// The debug marker port: the program names the stretch of the show it is
// entering and counts the frames it draws there, as a program running on
// an emulator writes to its debug port. Nothing of this exists on a real
// PC; it costs the program no time. The host reads it for the run report
// and the window title.
#pragma once
#include <cstdint>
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

 private:
  std::vector<MarkedStretch> stretches_;
};

}  // namespace machine
