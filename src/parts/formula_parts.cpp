#include "parts/formula_parts.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The rows of the formulas are computed by what they are along x, which
// gives the same bytes with far less host work: only the low 8 bits of a
// formula are drawn, and those of sums and products do not depend on how
// the terms are grouped.

// bytes[i] = Low8(first + step * i): a formula linear in x.
void FillProgression(uint8_t* bytes, int count, uint32_t first, uint32_t step) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + step * static_cast<uint32_t>(i));
}

// bytes[i] = pattern[i % period]: a formula periodic in x.
void FillRepeating(uint8_t* bytes, int count, const uint8_t* pattern, int period) {
  for (int at = 0; at < count; at += period) std::memcpy(bytes + at, pattern, std::min(period, count - at));
}

// The parts whose loops run x 0..320 and y 0..200 write one byte per loop
// point from offset 0, so each loop row is 321 bytes and the pattern leans
// one pixel per row; the last 521 bytes land past the visible area.
// `fill(y, row)` puts loop row y's 321 bytes into row.
constexpr int kLoopRow = 321;
template <typename RowFill>
void LeaningFrame(RowFill fill) {
  uint8_t row[kLoopRow];
  uint16_t offset = 0;
  for (int y = 0; y <= 200; ++y) {
    fill(y, row);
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
    // Low8(base + y + ((x + t) & 3)) down the column.
    FillProgression(column, 200, static_cast<uint32_t>(base + ((x + t) & 3)), 1);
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
    // Low8(((x | t) + (x & y)) & 0x60): bits 5 and 6 of a sum come from the
    // low 7 bits of its terms, so the row repeats every 128 pixels.
    uint8_t pattern[128];
    for (int x = 0; x < 128; ++x) pattern[x] = Low8(((x | t) + (x & y)) & 0x60);
    FillRepeating(row, kBytesPerRow, pattern, 128);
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
  // (t + x) * scale * (t + y) + t * t: a step of scale * (t + y) a pixel.
  LeaningFrame([=](int y, uint8_t* row) {
    const auto step = static_cast<uint32_t>(scale * (t + y));
    FillProgression(row, kLoopRow, static_cast<uint32_t>(t) * step + static_cast<uint32_t>(t * t), step);
  });
}

void ScaledHyperbolaPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { ScaledHyperbolaFrame(++t); });
}

void SlantFrame(int t) {
  const int slope = Hump7[t & 15];
  // t * x + slope * y.
  LeaningFrame([=](int y, uint8_t* row) {
    FillProgression(row, kLoopRow, static_cast<uint32_t>(slope * y), static_cast<uint32_t>(t));
  });
}

void SlantPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { SlantFrame(t++); });
}

void PlaidFrame(int t) {
  const int shift = Hump7[t & 15] - t;
  // Hump7[x & 15] * Hump7[y & 15] + shift: every 16 pixels the same.
  LeaningFrame([=](int y, uint8_t* row) {
    uint8_t pattern[16];
    for (int x = 0; x < 16; ++x) pattern[x] = Low8(Hump7[x] * Hump7[y & 15] + shift);
    FillRepeating(row, kLoopRow, pattern, 16);
  });
}

void PlaidPart() {
  int t = 0;
  RunFramesFor(kFormulaPartTicks, [&] { PlaidFrame(++t); });
}

void BlockWaveFrame(int t, uint16_t& offset) {
  uint8_t row[kBytesPerRow];
  for (int y = 0; y < 200; ++y) {
    // Group g of four pixels takes the colour below, which depends on g
    // only through g mod 16: the row repeats every 64 pixels.
    uint8_t pattern[64];
    for (int g = 0; g < 16; ++g) {
      const uint8_t c = Low8(Hump8[(Hump8[(t + y) & 15] + Hump8[(g - t) & 15] + g + t) & 15] + y / 4);
      for (int i = 0; i < 4; ++i) pattern[4 * g + i] = c;
    }
    FillRepeating(row, kBytesPerRow, pattern, 64);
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
    // (t + y) * (t + x) + shift: a step of t + y a pixel.
    const auto step = static_cast<uint32_t>(t + y);
    FillProgression(row, kBytesPerRow, static_cast<uint32_t>(t) * step + static_cast<uint32_t>(shift), step);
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
