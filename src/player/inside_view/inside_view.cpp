/*
 * Makes the inside view's picture for a frame and can set it at the right of the show's own
 * picture. Draw updates the tracker and repaints picture_; Beside copies whatever picture_ last
 * held, so Draw must have run for the view to appear. Both return members that their next call
 * overwrites.
 */
#include "player/inside_view/inside_view.h"

#include <algorithm>

#include "player/inside_view/inside_picture.h"

namespace player {

const machine::Frame& InsideView::Draw(machine::Machine& pc, const machine::Frame& frame) {
  DrawInsideView(tracker_.Update(pc, frame), picture_);
  picture_.number = frame.number;
  picture_.time = frame.time;
  picture_.refresh_hz = frame.refresh_hz;
  return picture_;
}

const machine::Frame& InsideView::Beside(const machine::Frame& show) {
  beside_.width = kBesideWidth;
  beside_.height = kBesideHeight;
  beside_.pixels.assign(static_cast<size_t>(kBesideWidth) * kBesideHeight, 0);
  beside_.number = show.number;
  beside_.time = show.time;
  beside_.refresh_hz = show.refresh_hz;
  if (!show.pixels.empty()) ScaleInto(show, beside_, 0, 0, kBesideWidth - InsideLayout::kWidth, kBesideHeight);
  if (!picture_.pixels.empty()) {
    for (int y = 0; y < std::min(picture_.height, kBesideHeight); ++y)
      std::copy_n(&picture_.pixels[static_cast<size_t>(y) * picture_.width], std::min(picture_.width, InsideLayout::kWidth),
                  &beside_.pixels[static_cast<size_t>(y) * kBesideWidth + (kBesideWidth - InsideLayout::kWidth)]);
  }
  return beside_;
}

// Reads the source pixel under each target pixel's centre: from 320 to 960 columns, targets 0 to 2
// read column 0 and target 3 reads column 1. Nothing is clipped, so the target rectangle must lie
// within `to`.
void ScaleInto(const machine::Frame& from, machine::Frame& to, int x, int y, int w, int h) {
  for (int oy = 0; oy < h; ++oy) {
    const int sy = static_cast<int>((2 * static_cast<int64_t>(oy) + 1) * from.height / (2 * h));
    const uint32_t* src = &from.pixels[static_cast<size_t>(sy) * from.width];
    uint32_t* dst = &to.pixels[static_cast<size_t>(y + oy) * to.width + x];
    for (int ox = 0; ox < w; ++ox) dst[ox] = src[(2 * static_cast<int64_t>(ox) + 1) * from.width / (2 * w)];
  }
}

}  // namespace player
