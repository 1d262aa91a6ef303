// The control bar both faces draw over the picture, as a model: what it
// shows now (play or pause, the position against the show's length, the
// part, the part starts as chapters, volume, mute, full screen, help) and
// whether it shows at all. It appears when the pointer moves or the show is
// paused and fades after kBarHold without input. Where each button sits and
// what a pointer hits is the face's; turning a place on the seek bar into a
// show time, and a show time into its chapter, is here.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/show_outline.h"

namespace player {

struct Chapter {
  int number = 0;    // from 1
  std::string name;  // readable ("Scaled Hyperbola")
  double start = 0;  // show seconds
};

struct ControlBarState {
  double opacity = 0;  // 0: hidden
  bool paused = false;
  double seconds = 0;  // the position shown (the drag's while dragging)
  double total = 0;    // the show's length; 0 when not known
  std::span<const Chapter> chapters;
  std::string time_text;  // "0:58 / 1:57"
  std::string part_text;  // "14/18 Hyperbola"; empty before the first part
  double volume_db = 0;
  bool muted = false;
  bool full_screen = false;
  bool help = false;

  // Everything a face draws, the chapters aside (they do not change in a run).
  bool SameLook(const ControlBarState& o) const;
};

// A state unlike any a run shows: the first one is always drawn.
inline ControlBarState NoBarShown() {
  ControlBarState none;
  none.opacity = -1;
  return none;
}

constexpr double kBarHold = 2.0;  // seconds without input the bar stays
constexpr double kBarFade = 0.5;  // then fades out over this

// The bar's opacity `since_input` seconds after the last pointer input.
double BarOpacity(double since_input, bool paused);
std::vector<Chapter> ChaptersOf(const ShowOutline& outline);
// The show time at `fraction` (0..1, clamped) of a seek bar spanning the show.
double SeekFromFraction(double fraction, double total);
// Where `seconds` sits on that bar (0..1); 0 when the length is not known.
double FractionOf(double seconds, double total);
// The chapter running at `seconds`; null before the first.
const Chapter* ChapterAt(std::span<const Chapter> chapters, double seconds);
// The chapter whose mark on the bar is nearest `fraction`, within `reach`
// (a fraction of the bar), for a pointer hovering over the marks.
const Chapter* ChapterNear(std::span<const Chapter> chapters, double total, double fraction, double reach);
// What hovering over a chapter's mark shows: "part 14 Hyperbola, 1:37".
std::string ChapterLabel(const Chapter& chapter);

}  // namespace player
