// The full-screen formula parts: each frame computes every pixel from its
// loop position and a counter, writes the low 8 bits straight into the
// frame buffer as fast as the machine allows (no retrace wait, no
// off-screen buffer), and the part tests its end only between frames.
#pragma once
#include <cstdint>

// How long the parts run, in BIOS ticks (DotWarpPart and BitPatternPart
// have their own, every other part the common one).
constexpr uint16_t kFormulaPartTicks = 50;
constexpr uint16_t kDotWarpTicks = 100;
constexpr uint16_t kBitPatternTicks = 100;

void NoisePart();
void ColumnsPart();
void DotWarpPart();
void BitPatternPart();
void ScaledHyperbolaPart();
void SlantPart();
void PlaidPart();
void BlockWavePart();
void HyperbolaPart();
void RollingBarsPart();

// --- one frame of each, open for tests -----------------------------------
// t is the part's counter as the frame sees it; offset is a write position
// that runs on from frame to frame.

// Words of table[pos mod 4096] over offsets 0..60,001; pos runs on.
void NoiseFrame(const uint16_t* table, uint16_t& pos);
void ColumnsFrame(int t);
void DotWarpFrame(int t);
void BitPatternFrame(int t);
void ScaledHyperbolaFrame(int t);
void SlantFrame(int t);
void PlaidFrame(int t);
void BlockWaveFrame(int t, uint16_t& offset);
void HyperbolaFrame(int t);
void RollingBarsFrame(uint16_t& offset);
