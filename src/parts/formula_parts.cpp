#include "parts/formula_parts.h"

#include <array>

#include "parts/dot_sprite.h"
#include "parts/screen.h"
#include "parts/wave_tables.h"
#include "platform/marker.h"
#include "platform/memory.h"
#include "platform/runtime.h"

namespace {

constexpr int kNoiseTableWords = 4096;
constexpr int kNoiseWordsPerFrame = 30001;
constexpr uint16_t kNoiseStrideRange = 2352;
constexpr uint16_t kBytesPerRow = 320;

uint8_t Low8(int32_t v) { return static_cast<uint8_t>(v); }

// The parts whose loops run x 0..320 and y 0..200 write one byte per loop
// point from offset 0, so each loop row is 321 bytes and the pattern leans
// one pixel per row; the last 521 bytes land past the visible area.
template <typename Formula>
void LeaningFrame(Formula colour) {
  constexpr uint16_t kLoopRow = 321;
  uint8_t row[kLoopRow];
  uint16_t offset = 0;
  for (int y = 0; y <= 200; ++y) {
    for (int x = 0; x <= 320; ++x) row[x] = Low8(colour(x, y));
    WriteScreenRow(offset, row, kLoopRow);
    offset = static_cast<uint16_t>(offset + kLoopRow);
  }
}

// Runs frames until the tick count is past the end, testing only between
// frames, so at least one frame is drawn.
template <typename Frame>
void RunFramesFor(uint16_t ticks, Frame frame) {
  PartTicks elapsed = StartPartTicks();
  do {
    frame();
    MarkFrame();
  } while (!TicksPast(elapsed, ticks));
}

}  // namespace

// Word k of the screen takes table[(pos + k) mod 4096]: runs of the table
// up to its end (65536 is a multiple of 4096, so the 16-bit position wraps
// with the table).
void NoiseFrame(const uint16_t* table, uint16_t& pos) {
  int k = 0;
  while (k < kNoiseWordsPerFrame) {
    const int index = pos % kNoiseTableWords;
    const int to_table_end = kNoiseTableWords - index, left = kNoiseWordsPerFrame - k;
    const int n = to_table_end < left ? to_table_end : left;
    PokeRunW(kGraphicsWindowSegment, static_cast<uint16_t>(2 * k), table + index, static_cast<uint32_t>(n));
    k += n;
    pos = static_cast<uint16_t>(pos + n);
  }
}

void NoisePart() {
  std::array<uint16_t, kNoiseTableWords> table;
  for (uint16_t& word : table) {
    const uint16_t hi = static_cast<uint16_t>(RandomBelow(16) + 16);
    const uint16_t lo = static_cast<uint16_t>(RandomBelow(16) + 16);
    word = static_cast<uint16_t>(hi * 256 + lo);
  }
  // The table position is the shared counter, as a 16-bit word.
  Wave.WaveCounter = 0;
  RunFramesFor(kFormulaPartTicks, [&] {
    auto pos = static_cast<uint16_t>(Wave.WaveCounter + RandomBelow(kNoiseStrideRange));
    NoiseFrame(table.data(), pos);
    Wave.WaveCounter = pos;
  });
}

void ColumnsFrame(int t) {
  for (int x = 0; x < 320; ++x) {
    const int base = Hump7b[x & 15] + 54 + t;
    uint8_t column[200];
    for (int y = 0; y < 200; ++y) column[y] = Low8(base + y + ((x + t) & 3));
    WriteScreenColumn(static_cast<uint16_t>(2 * t - x), column, 200);
  }
}

void ColumnsPart() {
  Wave.WaveCounter = 0;
  RunFramesFor(kFormulaPartTicks, [] {
    ++Wave.WaveCounter;
    ColumnsFrame(Wave.WaveCounter);
  });
}

void DotWarpFrame(int t) {
  for (int x = 0; x < 80; ++x) {
    for (int y = 0; y < 50; ++y) {
      DotSprite(static_cast<uint16_t>(4 * (x + Tri8[y & 15])), static_cast<uint16_t>(4 * (y + Tri8[x & 15])),
                Low8(4 * Tri8[x & 15] * t), static_cast<uint16_t>(t));
    }
  }
}

void DotWarpPart() {
  Wave.WaveCounter = 0;
  RunFramesFor(kDotWarpTicks, [] {
    DotWarpFrame(Wave.WaveCounter);
    Wave.WaveCounter += 2;
  });
}

void BitPatternFrame(int t) {
  uint8_t row[kBytesPerRow];
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[x] = Low8(((x | t) + (x & y)) & 0x60);
    WriteScreenRow(static_cast<uint16_t>(y * kBytesPerRow), row, kBytesPerRow);
  }
}

void BitPatternPart() {
  PartTicks ticks = StartPartTicks();
  int t = 0;
  do {
    t = TicksSince(ticks);
    BitPatternFrame(t);
    MarkFrame();
    // Ends on the first frame at or past 100 ticks, so a frame that takes
    // longer than a tick cannot step over the end.
  } while (t < kBitPatternTicks);
}

void ScaledHyperbolaFrame(int t) {
  const int scale = Hump7[t & 15];
  LeaningFrame([=](int x, int y) { return (t + x) * scale * (t + y) + t * t; });
}

void ScaledHyperbolaPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { ScaledHyperbolaFrame(++t); });
}

void SlantFrame(int t) {
  const int slope = Hump7[t & 15];
  LeaningFrame([=](int x, int y) { return t * x + slope * y; });
}

void SlantPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { SlantFrame(t++); });
}

void PlaidFrame(int t) {
  const int shift = Hump7[t & 15] - t;
  LeaningFrame([=](int x, int y) { return Hump7[x & 15] * Hump7[y & 15] + shift; });
}

void PlaidPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { PlaidFrame(++t); });
}

void BlockWaveFrame(int t, uint16_t& offset) {
  uint8_t row[kBytesPerRow];
  for (int y = 0; y < 200; ++y) {
    for (int g = 0; g < 80; ++g) {
      const uint8_t c = Low8(Hump8[(Hump8[(t + y) & 15] + Hump8[(g - t) & 15] + g + t) & 15] + y / 4);
      for (int i = 0; i < 4; ++i) row[4 * g + i] = c;
    }
    WriteScreenRow(offset, row, kBytesPerRow);
    offset = static_cast<uint16_t>(offset + kBytesPerRow);
  }
  // 64,000 + 1,536 = 65,536: the next frame starts at offset 0 again.
  offset = static_cast<uint16_t>(offset + 1536);
}

void BlockWavePart() {
  int t = 0;
  uint16_t offset = 0;
  RunFramesFor(kFormulaPartTicks, [&] { BlockWaveFrame(++t, offset); });
}

void HyperbolaFrame(int t) {
  const int shift = Hump7[t & 15] + t * t;
  uint8_t row[kBytesPerRow];
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[x] = Low8((t + y) * (t + x) + shift);
    WriteScreenRow(static_cast<uint16_t>(y * kBytesPerRow), row, kBytesPerRow);
  }
}

void HyperbolaPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { HyperbolaFrame(++t); });
}

// 64,000 bytes a frame in a 65,536-byte window: each frame starts 1,536
// bytes (four rows and 256 pixels) earlier, so the bars roll upward.
void RollingBarsFrame(uint16_t& offset) {
  uint8_t row[kBytesPerRow];
  for (int y = 0; y < 200; ++y) {
    for (uint8_t& byte : row) byte = static_cast<uint8_t>(y);
    WriteScreenRow(offset, row, kBytesPerRow);
    offset = static_cast<uint16_t>(offset + kBytesPerRow);
  }
}

void RollingBarsPart() {
  uint16_t offset = 0;
  RunFramesFor(kFormulaPartTicks, [&] { RollingBarsFrame(offset); });
}
