#include "player/show_outline.h"

namespace player {

double ShowOutline::PreviousStart(double t) const {
  // Starts within a moment of `t` count as reached: a seek lands on them.
  constexpr double kReached = 0.001;
  int running = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].start <= t + kReached) running = static_cast<int>(i);
  }
  if (running < 0) return 0;
  if (t - parts[running].start >= kRestartPartAfter) return parts[running].start;
  return running > 0 ? parts[running - 1].start : 0;
}

std::optional<double> ShowOutline::NextStart(double t) const {
  constexpr double kReached = 0.001;
  for (const Part& p : parts) {
    if (p.start > t + kReached) return p.start;
  }
  if (end_seconds > t) return end_seconds;
  return std::nullopt;
}

}  // namespace player
