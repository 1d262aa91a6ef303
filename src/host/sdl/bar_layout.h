// Where the window puts the control bar's pieces, in console cells along
// the bottom of the picture: play/pause, the time, the seek bar, the part,
// volume, full screen, help; and which piece a pointer is over. Narrow
// pictures leave out the part's text first, then the time.
#pragma once
#include <cstddef>

namespace host {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return w > 0 && px >= x && px < x + w && py >= y && py < y + h; }
};

enum class BarPiece { kNone, kPlay, kTime, kSeek, kPart, kVolume, kFullScreen, kHelp };

struct BarLayout {
  int scale = 1;  // console cells drawn this many times their size
  Box bar;        // the whole strip
  Box play, time, seek, part, volume, full_screen, help;
  Box track;      // the seek bar's line inside `seek`

  BarPiece At(int x, int y) const;
  // The fraction of the seek bar at `x` (0..1, clamped).
  double SeekFraction(int x) const;
  int SeekX(double fraction) const;
};

// Cells a piece's text takes (the widest time and part texts of the show,
// so that nothing moves as it plays).
struct BarTexts {
  size_t time_chars = 0, part_chars = 0;
};
BarLayout LayOutBar(const Box& picture, int scale, const BarTexts& texts);

}  // namespace host
