// The inside view as a whole: the tracker that follows the run, the
// picture it draws, and the show and the view side by side in one picture
// (for a window that shows both, and for a recording).
#pragma once
#include <string>
#include <vector>

#include "machine/frame_sink.h"
#include "machine/machine.h"
#include "player/inside_view/inside_model.h"
#include "player/inside_view/inside_tracker.h"

namespace player {

class InsideView {
 public:
  // The picture beside the show: the show in a 4:3 area as tall as the
  // view, the view to its right; square pixels.
  static constexpr int kBesideWidth = 2 * 960;
  static constexpr int kBesideHeight = 720;

  explicit InsideView(std::string module_name, std::vector<std::string> part_names = {})
      : tracker_(std::move(module_name), std::move(part_names)) {}

  // Follows the run to `frame` and draws the view of it.
  const machine::Frame& Draw(machine::Machine& pc, const machine::Frame& frame);
  // `show` on the left of the view last drawn, into one picture that keeps
  // the show frame's number and times.
  const machine::Frame& Beside(const machine::Frame& show);

  const InsideModel& model() const { return tracker_.model(); }
  const machine::Frame& picture() const { return picture_; }

 private:
  InsideTracker tracker_;
  machine::Frame picture_;
  machine::Frame beside_;
};

// Scales `from` (its whole picture) into the w x h area at x, y of `to`,
// each output pixel taking the source pixel under its centre.
void ScaleInto(const machine::Frame& from, machine::Frame& to, int x, int y, int w, int h);

}  // namespace player
