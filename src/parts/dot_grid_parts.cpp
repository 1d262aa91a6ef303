/*
 * Animates grids of dots by plotting a pass, waiting, and plotting the same cells again in colour
 * 0. The bitmap parts first widen their grid from spacing 0 and then wave it; the noise and cross
 * parts share the same wave loop with other plot functions. Wave.WaveCounter carries over from one
 * part to the next, so a wave starts where the previous part left it. Position inputs may change
 * only after the erasing pass, or dots would be left behind.
 */
#include "parts/dot_grid_parts.h"

#include "parts/bitmaps.h"
#include "parts/dot_sprite.h"
#include "parts/screen.h"
#include "parts/wave_tables.h"
#include "platform/marker.h"
#include "platform/runtime.h"
#include "vga/put_pixel.h"

namespace {

// Coordinates are worked out in 32 bits and handed on as their low 16 bits,
// never clipped: PutPixel's linear addressing decides where they land.
uint16_t Low16(int32_t v) { return static_cast<uint16_t>(v); }

// Each cycle moves the wave phase on by the Tri9 entry at the last column
// index (the loop variable the original leaves behind).
int32_t CounterStep(const DotGrid& grid) { return Tri9[(grid.columns - 1) & 15]; }

uint8_t CaptionColour(int c, int r) { return CaptionBitmap[c * kCaptionRows + r]; }
uint8_t TitleColour(int c, int r) { return static_cast<uint8_t>(TitleBitmap[c * kTitleRows + r]); }
uint8_t CrossColour(int c, int r) { return static_cast<uint8_t>(CrossBitmap[c * kCrossRows + r]); }

constexpr int kNoiseZoomColumns = 33;
constexpr int kNoiseZoomRows = 21;
constexpr DotGrid kNoiseWaveGrid{51, 31, 5, 15, 15, 32};
constexpr DotGrid kCrossGrid{kCrossColumns, kCrossRows, 22, 22, 7, 48};

template <typename Plot>
void ForEachWaveCell(const DotGrid& g, int pattern, int p, Plot plot) {
  for (int c = 0; c < g.columns; ++c) {
    for (int r = 0; r < g.rows; ++r) {
      plot(Low16(g.spacing * c + g.x0), Low16(g.spacing * r + g.y0 + WaveOffset(g, pattern, c, r, p)), c, r);
    }
  }
}

void CrossWavePass(int pattern, int p, bool erase) {
  ForEachWaveCell(kCrossGrid, pattern, p, [erase](uint16_t x, uint16_t y, int c, int r) {
    PutPixel(x, y, erase ? 0 : CrossColour(c, r));
  });
}

void BitmapPart(const BitmapShow& show) {
  uint16_t phase = 0;
  // Step 0 has spacing 0, so the columns all start out on x0. The last spacing, 10 for the caption
  // and 8 for the title, equals the wave grid's own, so the dots don't jump sideways when the
  // waving begins.
  for (int s = 0; s < show.zoom_steps; ++s) {
    ++phase;
    BitmapZoomPass(show, static_cast<uint16_t>(s), phase, false);
    DelayMs(kZoomDelayMs);
    BitmapZoomPass(show, static_cast<uint16_t>(s), phase, true);
    MarkFrame();
  }
  for (int cycle = 0; cycle < kBitmapWaveCycles; ++cycle) {
    // The swing phase runs on from the zoom: after the caption's 11 steps, the first wave cycle
    // uses 12.
    ++phase;
    const int p = Wave.WaveCounter & 15;
    for (int pattern = 1; pattern <= 2; ++pattern) {
      BitmapWavePass(show, pattern, p, phase, false);
      DelayMs(kWaveDelayMs);
      BitmapWavePass(show, pattern, p, phase, true);
    }
    // Advanced only once both patterns are erased, as p is taken from it. For the caption's 26
    // columns the step is Tri9[25 & 15], entry 9.
    Wave.WaveCounter += CounterStep(show.wave);
    MarkFrame();
  }
}

}  // namespace

const BitmapShow CaptionShow{{kCaptionColumns, kCaptionRows, 10, 15, 0, 48}, kCaptionZoomSteps, &CaptionColour};
const BitmapShow TitleShow{{kTitleColumns, kTitleRows, 8, 15, 45, 48}, kTitleZoomSteps, &TitleColour};

int WaveOffset(const DotGrid& grid, int pattern, int c, int r, int p) {
  // When p grows by 1, pattern 1 gives a column what its right neighbour had, so the wave moves
  // left; in pattern 2 it moves right. With p in 0..15 the four grids here read indices 2 to 112,
  // both ends from the 51 by 31 noise grid: 32 - 30 = 2 and 32 + 50 + 30 = 112. A larger grid or
  // another strip_base shifts that range.
  const int index = pattern == 1 ? grid.strip_base + c - r + p : grid.strip_base + c + r - p;
  return WaveStrip[index];
}

void BitmapZoomPass(const BitmapShow& show, uint16_t spacing, uint16_t phase, bool erase) {
  const DotGrid& g = show.wave;
  for (int c = 0; c < g.columns; ++c) {
    for (int r = 0; r < g.rows; ++r) {
      DotSprite(Low16(spacing * c + g.x0), Low16(spacing * r + Tri18[c & 15] + g.y0),
                erase ? 0 : show.colour(c, r), phase);
    }
  }
}

void BitmapWavePass(const BitmapShow& show, int pattern, int p, uint16_t phase, bool erase) {
  ForEachWaveCell(show.wave, pattern, p, [&](uint16_t x, uint16_t y, int c, int r) {
    DotSprite(x, y, erase ? 0 : show.colour(c, r), phase);
  });
}

void NoiseWavePass(int pattern, int p, bool erase) {
  ForEachWaveCell(kNoiseWaveGrid, pattern, p, [erase](uint16_t x, uint16_t y, int, int) {
    // Erasing draws no random number, so only the visible pass moves the generator on.
    PutPixel(x, y, erase ? 0 : static_cast<uint8_t>(RandomBelow(255)));
  });
}

void CaptionPart() { BitmapPart(CaptionShow); }

void TitlePart() { BitmapPart(TitleShow); }

void NoiseZoomPart() {
  // The counter serves as the dot spacing here and is raised before use, so the first spacing is
  // 1. Its last value stays behind as the starting wave phase of whichever wave part follows.
  Wave.WaveCounter = 0;
  PartTicks ticks = StartPartTicks();
  do {
    ++Wave.WaveCounter;
    const int32_t s = Wave.WaveCounter;
    // Drawn, erased, drawn again with fresh greys: the last dots stay, so
    // the screen keeps the trail of every spacing.
    for (int pass = 0; pass < 3; ++pass) {
      for (int c = 0; c < kNoiseZoomColumns; ++c) {
        for (int r = 0; r < kNoiseZoomRows; ++r) {
          const uint8_t colour = pass == 1 ? 0 : static_cast<uint8_t>(RandomBelow(16) + 16);
          PutPixel(Low16(c * s), Low16(r * s + Tri18[c & 15]), colour);
        }
      }
    }
    MarkFrame();
  } while (!TicksPast(ticks, kNoiseZoomTicks));
}

void NoiseWavePart() {
  for (int cycle = 0; cycle < kNoiseWaveCycles; ++cycle) {
    const int p = Wave.WaveCounter & 15;
    for (int pattern = 1; pattern <= 2; ++pattern) {
      NoiseWavePass(pattern, p, false);
      DelayMs(kWaveDelayMs);
      NoiseWavePass(pattern, p, true);
    }
    Wave.WaveCounter += CounterStep(kNoiseWaveGrid);
    MarkFrame();
  }
}

void CrossPart() {
  for (int cycle = 0; cycle < kCrossWaveCycles; ++cycle) {
    const int p = Wave.WaveCounter & 15;
    for (int pattern = 1; pattern <= 2; ++pattern) {
      CrossWavePass(pattern, p, false);
      DelayMs(kWaveDelayMs);
      CrossWavePass(pattern, p, true);
    }
    Wave.WaveCounter += CounterStep(kCrossGrid);
    MarkFrame();
  }
}
