// The fire: a band of 321 x 36 values (screen rows 150..185) fed with
// random values at the bottom that spread upwards and sideways by
// averaging, shown through the default palette.
#pragma once
#include <cstdint>

constexpr uint16_t kFireTicks = 380;  // how long the part runs, in BIOS ticks
constexpr int kFireColumns = 321;  // columns 0 and 320 are borders, read but never computed
constexpr int kFireRows = 36;      // row 0 at the top

// Column by column, 36 signed words each, as the original lays them out.
using FireGrid = int16_t[kFireColumns][kFireRows];

struct FireState {
  FireGrid FireField{};
  FireGrid FireNext{};  // never cleared: its unwritten cells stay 0
};
inline FireState Fire{};

inline void ResetFireState() { Fire = FireState{}; }

void FirePart();

// The steps of a frame, each without arguments.
void FireInit();
void FireSeed();
void FireSpread();
void FireDraw();
