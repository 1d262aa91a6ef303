// The dot-grid parts: a small grid of dots drawn cell by cell, shown for a
// fixed delay and erased by drawing the same positions in colour 0; there
// is no off-screen buffer and no retrace wait.
#pragma once
#include <cstdint>

// How long the parts wait: each zoom step and each wave pattern is shown
// for a fixed delay, and the bitmap parts, NoiseWavePart and CrossPart run
// a fixed number of wave cycles of two patterns each.
constexpr uint32_t kZoomDelayMs = 150;
constexpr uint32_t kWaveDelayMs = 120;
constexpr int kBitmapWaveCycles = 25;
constexpr int kNoiseWaveCycles = 26;
constexpr int kCrossWaveCycles = 51;
constexpr int kCaptionZoomSteps = 11;
constexpr int kTitleZoomSteps = 9;
constexpr uint16_t kNoiseZoomTicks = 50;  // NoiseZoomPart runs by the BIOS ticks instead

void CaptionPart();
void TitlePart();
void NoiseZoomPart();
void NoiseWavePart();
void CrossPart();

// --- internal steps, open for tests --------------------------------------

// A waving grid: cell (c, r) is plotted at (spacing * c + x0,
// spacing * r + y0 + wave), the wave read from WaveStrip.
struct DotGrid {
  int columns;
  int rows;
  int spacing;
  int x0;
  int y0;
  int strip_base;  // WaveStrip index of the wave for c = r = p = 0
};

// The wave term of pattern 1 (strip_base + c - r + p, leaning one way) or
// pattern 2 (strip_base + c + r - p, the other). Unmasked, so it reads
// across table borders on purpose.
int WaveOffset(const DotGrid& grid, int pattern, int c, int r, int p);

// A bitmap shown as a grid of dots: zooming out from spacing 0, then waving.
struct BitmapShow {
  DotGrid wave;
  int zoom_steps;  // spacings 0 .. zoom_steps - 1
  uint8_t (*colour)(int c, int r);
};
extern const BitmapShow CaptionShow;
extern const BitmapShow TitleShow;

// One pass of a zoom step with spacing s: every cell, empty ones too, as a
// DotSprite; colour 0 everywhere when erasing.
void BitmapZoomPass(const BitmapShow& show, uint16_t spacing, uint16_t phase, bool erase);
// One pass of a wave pattern at wave phase p.
void BitmapWavePass(const BitmapShow& show, int pattern, int p, uint16_t phase, bool erase);
// One pass of NoiseWavePart: a fresh random colour 0..254 per cell.
void NoiseWavePass(int pattern, int p, bool erase);
