/*
 * Does the arithmetic of a seek bar: its fade, the conversion between show seconds and fractions
 * of the length, and the search for chapters. The functions keep no state, and the chapter
 * pointers they return point into the caller's span, so they last only as long as its storage.
 */
#include "player/control_bar.h"

#include <algorithm>
#include <cmath>

#include "player/window_title.h"

namespace player {

bool ControlBarState::SameLook(const ControlBarState& o) const {
  // Opacity steps under 0.02 and moves under a thousandth of the bar count as the same look; in a
  // 100 s show that is 0.1 s.
  return std::abs(opacity - o.opacity) < 0.02 && paused == o.paused && time_text == o.time_text &&
         part_text == o.part_text && std::abs(FractionOf(seconds, total) - FractionOf(o.seconds, o.total)) < 0.001 &&
         volume_db == o.volume_db && muted == o.muted && full_screen == o.full_screen && help == o.help;
}

double BarOpacity(double since_input, bool paused) {
  if (paused || since_input < kBarHold) return 1.0;
  // After 2.25 s without input, 1 - 0.25 / 0.5 leaves 0.5; from 2.5 s on the result stays at 0.
  return std::max(0.0, 1.0 - (since_input - kBarHold) / kBarFade);
}

std::vector<Chapter> ChaptersOf(const ShowOutline& outline) {
  std::vector<Chapter> chapters;
  for (const ShowOutline::Part& p : outline.parts)
    chapters.push_back({static_cast<int>(chapters.size()) + 1, ReadablePartName(p.name), p.start});
  return chapters;
}

double SeekFromFraction(double fraction, double total) { return std::clamp(fraction, 0.0, 1.0) * std::max(0.0, total); }

double FractionOf(double seconds, double total) { return total > 0 ? std::clamp(seconds / total, 0.0, 1.0) : 0.0; }

const Chapter* ChapterAt(std::span<const Chapter> chapters, double seconds) {
  const Chapter* at = nullptr;
  for (const Chapter& c : chapters) {
    // The last match wins, so the chapters must be in order of their starts.
    if (c.start <= seconds) at = &c;
  }
  return at;
}

const Chapter* ChapterNear(std::span<const Chapter> chapters, double total, double fraction, double reach) {
  const Chapter* nearest = nullptr;
  double best = reach;
  for (const Chapter& c : chapters) {
    const double d = std::abs(FractionOf(c.start, total) - fraction);
    // A mark exactly `reach` away still counts, and of two equally near marks the later one wins.
    if (d <= best) {
      best = d;
      nearest = &c;
    }
  }
  return nearest;
}

std::string ChapterLabel(const Chapter& chapter) {
  return "part " + std::to_string(chapter.number) + " " + chapter.name + ", " + ClockText(chapter.start);
}

}  // namespace player
