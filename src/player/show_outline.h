// The show's parts and its length, as a quick headless run before watching
// finds them (the parts mark themselves on the debug marker port): the
// window's title shows the length and the part count, Page Up and Page
// Down seek to the part starts.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace player {

struct ShowOutline {
  struct Part {
    std::string name;
    double start = 0;
  };
  std::vector<Part> parts;
  double end_seconds = 0;  // 0 when not known

  // Page Up: the start of the part before the one running at `t`, or of
  // the running part itself once it has run for kRestartPartAfter.
  double PreviousStart(double t) const;
  // Page Down: the start of the next part; the end of the show after the last.
  std::optional<double> NextStart(double t) const;

  static constexpr double kRestartPartAfter = 2.0;
};

}  // namespace player
