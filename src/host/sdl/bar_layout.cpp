/*
 * Divides the strip along the bottom of the picture into whole console cells and tells which piece
 * lies under a pixel. LayOutBar fills a BarLayout in pixels, and drawing and pointer handling can
 * then read the same boxes, so what is pressed is what was drawn. The seek bar takes the cells
 * that the buttons and texts leave over.
 */
#include "host/sdl/bar_layout.h"

#include <algorithm>

#include "host/sdl/console_text.h"

namespace host {
namespace {

constexpr int kButtonCells = 3;   // a one-glyph button with a cell either side
constexpr int kVolumeCells = 6;   // the note, a space and "-40"
constexpr int kMinSeekCells = 8;  // narrower, the texts make room
constexpr int kPadRows = 4;       // pixels above and below the text, before scaling

}  // namespace

BarPiece BarLayout::At(int x, int y) const {
  if (!bar.Contains(x, y)) return BarPiece::kNone;
  const std::pair<const Box*, BarPiece> pieces[] = {
      {&play, BarPiece::kPlay},     {&time, BarPiece::kTime},
      {&seek, BarPiece::kSeek},     {&part, BarPiece::kPart},
      {&volume, BarPiece::kVolume}, {&full_screen, BarPiece::kFullScreen},
      {&help, BarPiece::kHelp},
  };
  for (const auto& [box, piece] : pieces) {
    // Only x is compared: the strip test above has settled y, and the pieces are as high as the
    // strip. A text left out for want of room has width 0 and never matches.
    if (box->x <= x && x < box->x + box->w) return piece;
  }
  return BarPiece::kNone;
}

double BarLayout::SeekFraction(int x) const {
  // Pixel w - 1 is the fraction 1.0, so a one-pixel track would divide by zero.
  if (track.w <= 1) return 0;
  return std::clamp(static_cast<double>(x - track.x) / (track.w - 1), 0.0, 1.0);
}

int BarLayout::SeekX(double fraction) const {
  return track.x + static_cast<int>(std::clamp(fraction, 0.0, 1.0) * std::max(0, track.w - 1) + 0.5);
}

BarLayout LayOutBar(const Box& picture, int scale, const BarTexts& texts) {
  BarLayout l;
  l.scale = std::max(1, scale);
  const int cell = ConsoleText::kCellWidth * l.scale;
  const int height = (ConsoleText::kCellHeight + 2 * kPadRows) * l.scale;
  l.bar = {picture.x, picture.y + picture.h - height, picture.w, height};
  const int cells = picture.w / cell;
  int time_cells = static_cast<int>(texts.time_chars) + 1;
  int part_cells = static_cast<int>(texts.part_chars) + 1;
  const int fixed = kButtonCells + kVolumeCells + 2 * kButtonCells + 2;  // and a cell at each end of the seek bar
  if (fixed + time_cells + part_cells + kMinSeekCells > cells) part_cells = 0;
  if (fixed + time_cells + kMinSeekCells > cells) time_cells = 0;
  // The 2 gives back the seek bar's end cells, already counted in `fixed` (17). With 80 cells, 14
  // for the time and 21 for the part, that leaves 80 - 17 - 14 - 21 + 2 = 30.
  const int seek_cells = std::max(1, cells - fixed - time_cells - part_cells + 2);
  int x = l.bar.x + (picture.w - cells * cell) / 2;
  auto take = [&](Box& box, int n) {
    box = {x, l.bar.y, n * cell, height};
    x += n * cell;
  };
  take(l.play, kButtonCells);
  take(l.time, time_cells);
  take(l.seek, seek_cells);
  take(l.part, part_cells);
  take(l.volume, kVolumeCells);
  take(l.full_screen, kButtonCells);
  take(l.help, kButtonCells);
  const int line = 4 * l.scale;
  l.track = {l.seek.x + cell, l.bar.y + (height - line) / 2, std::max(1, l.seek.w - 2 * cell), line};
  return l;
}

}  // namespace host
