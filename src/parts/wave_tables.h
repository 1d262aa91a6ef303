// The seven wave tables, their joint view WaveStrip, and the program-wide
// WaveCounter that the dot-grid and formula parts share.
//
// The tables are stored one after the other; the dot-grid waves add an
// unmasked column/row term to a table's start and so read across table
// borders, up to the entry 1712 that follows the last table.
#pragma once
#include <cstdint>

inline constexpr int16_t WaveStrip[113] = {
    0,   1,   1,   2,  4,  5,  6,  6,  7,  6,  6,  5,  4,  2,   1,   1,    // Hump7
    0,   1,   1,   2,  4,  6,  7,  7,  8,  7,  7,  6,  4,  2,   1,   1,    // Hump8
    0,   1,   2,   3,  4,  5,  6,  7,  8,  7,  6,  5,  4,  3,   2,   1,    // Tri8
    2,   4,   6,   8,  10, 12, 14, 16, 18, 16, 14, 12, 10, 8,   6,   4,    // Tri18
    1,   2,   3,   4,  5,  6,  7,  8,  9,  8,  7,  6,  5,  4,   3,   2,    // Tri9
    0,   1,   1,   2,  4,  5,  6,  6,  7,  6,  6,  5,  4,  2,   1,   1,    // Hump7b
    -15, -14, -10, -7, 0,  7,  10, 14, 15, 12, 8,  5,  0,  -7,  -10, -14,  // Swing15
    1712,
};

inline constexpr const int16_t* Hump7 = WaveStrip + 0;
inline constexpr const int16_t* Hump8 = WaveStrip + 16;
inline constexpr const int16_t* Tri8 = WaveStrip + 32;
inline constexpr const int16_t* Tri18 = WaveStrip + 48;
inline constexpr const int16_t* Tri9 = WaveStrip + 64;
inline constexpr const int16_t* Hump7b = WaveStrip + 80;
inline constexpr const int16_t* Swing15 = WaveStrip + 96;

struct WaveState {
  // Low four bits: the wave phase. NoiseZoomPart uses it as its spacing,
  // and NoisePart, ColumnsPart and DotWarpPart as their frame counters.
  int32_t WaveCounter = 0;
};
inline WaveState Wave{};

inline void ResetWaveState() { Wave = WaveState{}; }
