// The inside view drawn into a picture of its own, in the emulated PC's
// 8x16 console font at one pixel a dot: 960x720, a grid of 120 x 45 cells.
// Pattern across the top, voices below it with the palette beside them,
// the time line and the part strip at the bottom.
#pragma once
#include "machine/frame_sink.h"
#include "player/inside_view/inside_model.h"

namespace player {

struct InsideLayout {
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 720;
  static constexpr int kCell = 8, kLine = 16;
  static constexpr int kPatternTop = 1;       // the channel header line; rows follow
  static constexpr int kVoicesTop = 20;       // the first voice line
  static constexpr int kMaxVoiceLines = 18;
  static constexpr int kPaletteX = 720, kPaletteY = 20 * kLine;
  static constexpr int kPaletteCellW = 15, kPaletteCellH = 16;
  static constexpr int kTimeLineY = 39 * kLine;  // the band's top, three lines high
  static constexpr int kTimeLineH = 3 * kLine;
  static constexpr int kPartsLine = 43;
  static constexpr int kChannelsShown = 8;
};

// Draws `model` into `picture` (resized to the layout's size).
void DrawInsideView(const InsideModel& model, machine::Frame& picture);

}  // namespace player
