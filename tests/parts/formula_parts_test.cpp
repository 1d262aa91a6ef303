// The full-screen formula parts: one frame against its formula at a few
// loop points, the write positions that run on, and the end tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parts/formula_parts.h"
#include "parts/wave_tables.h"
#include "parts_machine.h"
#include "platform/marker.h"

namespace {

using test::Offset;

uint8_t Low8(int v) { return static_cast<uint8_t>(v); }

struct Point {
  int x, y;
};
constexpr Point kPoints[] = {{0, 0}, {1, 0}, {7, 3}, {100, 57}, {319, 199}, {320, 200}};

// The parts whose loops run x 0..320 and y 0..200 write point (x, y) at
// offset 321 * y + x.
struct LeaningCase {
  const char* name;
  void (*frame)(int);
  int t;
  std::function<int(int x, int y, int t)> formula;
};

TEST(FormulaFrames, LeaningPartsWriteTheirFormulaAt321YPlusX) {
  const LeaningCase cases[] = {
      {"ScaledHyperbola", &ScaledHyperbolaFrame, 3,
       [](int x, int y, int t) { return (t + x) * Hump7[t & 15] * (t + y) + t * t; }},
      {"Slant", &SlantFrame, 1, [](int x, int y, int) { return x + y; }},
      {"Slant", &SlantFrame, 5, [](int x, int y, int t) { return t * x + Hump7[t & 15] * y; }},
      {"Plaid", &PlaidFrame, 21,
       [](int x, int y, int t) { return Hump7[x & 15] * Hump7[y & 15] + Hump7[t & 15] - t; }},
  };
  for (const LeaningCase& c : cases) {
    test::PartsMachine m;
    m.Fill(0xEE);
    c.frame(c.t);
    for (const Point p : kPoints) {
      EXPECT_EQ(m.at(321 * p.y + p.x), Low8(c.formula(p.x, p.y, c.t))) << c.name << " t=" << c.t << " (" << p.x << "," << p.y << ")";
    }
    EXPECT_EQ(m.at(64521), 0xEE) << c.name;  // 201 rows of 321 bytes, no more
  }
}

TEST(FormulaFrames, ScaledHyperbolaIsBlackWhenTIsAMultipleOf16) {
  test::PartsMachine m;
  m.Fill(0xEE);
  ScaledHyperbolaFrame(32);
  for (uint32_t i = 0; i < 64521; ++i) ASSERT_EQ(m.at(i), 0) << i;
}

TEST(FormulaFrames, SlantFirstFrameIsBlack) {
  test::PartsMachine m;
  m.Fill(0xEE);
  SlantFrame(0);
  for (uint32_t i = 0; i < 64521; ++i) ASSERT_EQ(m.at(i), 0) << i;
}

TEST(FormulaFrames, HyperbolaStartsWithThree) {
  test::PartsMachine m;
  HyperbolaFrame(1);
  EXPECT_EQ(m.at(0), 3);  // 1 * 1 + Hump7[1] + 1
  EXPECT_EQ(m.at(Offset(319, 199)), Low8(200 * 320 + 1 + 1));
}

TEST(FormulaFrames, HyperbolaLaterFrame) {
  test::PartsMachine m;
  HyperbolaFrame(4);
  for (const Point p : {Point{5, 9}, Point{319, 199}}) {
    EXPECT_EQ(m.at(Offset(p.x, p.y)), Low8((4 + p.y) * (4 + p.x) + Hump7[4] + 16)) << p.x;
  }
}

TEST(FormulaFrames, BitPatternAtTZero) {
  test::PartsMachine m;
  BitPatternFrame(0);
  EXPECT_EQ(m.at(Offset(32, 0)), 32);
  EXPECT_EQ(m.at(Offset(96, 96)), 64);
  EXPECT_EQ(m.at(Offset(1, 1)), 0);
  BitPatternFrame(37);
  EXPECT_EQ(m.at(Offset(200, 150)), Low8(((200 | 37) + (200 & 150)) & 0x60));
}

TEST(FormulaFrames, BlockWaveFillsFourPixelBlocksAndComesBackToZero) {
  test::PartsMachine m;
  m.Fill(0xEE);
  uint16_t offset = 0;
  BlockWaveFrame(1, offset);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(m.at(i), 2) << i;  // Hump8[3]
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(m.at(64000), 0xEE);
  // Row 9, group 70, t = 1: the inner term follows the full y, y div 4 is added.
  const int c = Hump8[(Hump8[(1 + 9) & 15] + Hump8[(70 - 1) & 15] + 70 + 1) & 15] + 9 / 4;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.at(Offset(280 + i, 9)), c);
  // g - t below zero takes the non-negative residue.
  BlockWaveFrame(5, offset);
  EXPECT_EQ(m.at(Offset(0, 0)), Hump8[(Hump8[5] + Hump8[(0 - 5) & 15] + 0 + 5) & 15]);
}

TEST(FormulaFrames, RollingBarsShowRowFourAtOffsetZeroAfterTwoFrames) {
  test::PartsMachine m;
  uint16_t offset = 0;
  RollingBarsFrame(offset);
  EXPECT_EQ(offset, 64000);
  RollingBarsFrame(offset);
  EXPECT_EQ(m.at(0), 4);
  EXPECT_EQ(m.at(63999), 199);  // byte 1,535 of the second frame: row 4 ends earlier
  EXPECT_EQ(offset, static_cast<uint16_t>(2 * 64000));
}

TEST(FormulaFrames, ColumnsMoveTwoPixelsPerFrame) {
  test::PartsMachine m;
  m.Fill(0xEE);
  ColumnsFrame(3);
  // Loop column x lands at 2t - x + 320 y.
  for (const Point p : {Point{0, 0}, Point{6, 10}, Point{200, 199}, Point{319, 5}}) {
    const uint16_t at = static_cast<uint16_t>(6 - p.x + 320 * p.y);
    EXPECT_EQ(m.at(at), Low8(Hump7b[p.x & 15] + 54 + 3 + p.y + ((p.x + 3) & 3))) << p.x << "," << p.y;
  }
}

TEST(FormulaFrames, DotWarpPlotsSpritesOfTheWarpedGrid) {
  test::PartsMachine m;
  DotWarpFrame(2);
  // Cell (x 9, y 3): at (4 (9 + Tri8[3]), 4 (3 + Tri8[9])), colour 4 Tri8[9] t, phase 2.
  EXPECT_EQ(m.at(Offset(4 * (9 + 3), 4 * (3 + 7))), Low8(4 * 7 * 2));
}

TEST(FormulaFrames, NoiseWordsStopShortOfRow188) {
  test::PartsMachine m;
  m.Fill(0xEE);
  uint16_t table[4096];
  for (int i = 0; i < 4096; ++i) table[i] = static_cast<uint16_t>(0x1000 + i);
  uint16_t pos = 4090;
  NoiseFrame(table, pos);
  EXPECT_EQ(pos, static_cast<uint16_t>(4090 + 30001));
  EXPECT_EQ(m.at(0), 0xFA);  // table[4090], low byte first
  EXPECT_EQ(m.at(1), 0x1F);
  EXPECT_EQ(m.at(12), 0x00);  // table[(4090 + 6) mod 4096] = table[0]
  EXPECT_EQ(m.at(60001), 0x10 + ((4090 + 30000) % 4096 >> 8));
  for (uint32_t i = 60002; i < 64000; ++i) ASSERT_EQ(m.at(i), 0xEE) << i;
}

// Each timed part run inside a marked stretch, so its frames are counted.
uint64_t FramesOf(void (*part)()) {
  machine::Machine& pc = machine::Machine::Current();
  MarkPartStart("part");
  part();
  MarkPartEnd();
  return pc.markers().stretches().back().frames;
}

TEST(FormulaParts, FiftyTickPartsDrawWellAboveTheDisplayRate) {
  test::PartsMachine m;
  const machine::Time start = m.pc.now();
  const uint64_t frames = FramesOf(&HyperbolaPart);
  const double seconds = machine::UnitsToSeconds(m.pc.now() - start);
  EXPECT_NEAR(seconds, 50 * 65536.0 / 1193182, 0.06);
  EXPECT_GT(static_cast<double>(frames) / seconds, 2 * 70.086);
}

TEST(FormulaParts, NoisePartStartsTheCounterAtZeroAndLeavesTheBottomAlone) {
  test::PartsMachine m;
  m.Fill(0xEE);
  m.SetTicks(65500);
  NoisePart();
  for (uint32_t i = 0; i < 60002; ++i) {
    ASSERT_GE(m.at(i), 16) << i;
    ASSERT_LE(m.at(i), 31) << i;
  }
  for (uint32_t i = 60002; i < 64000; ++i) ASSERT_EQ(m.at(i), 0xEE) << i;
}

// A BIOS tick handler that lets the tick count jump by three.
void JumpingTick() {
  machine::Machine& pc = machine::Machine::Current();
  pc.bios().SetTicks(pc.bios().ticks() + 2);
  machine::Bios::TimerInterrupt();
}

TEST(BitPatternPart, EndsOnTheFirstFrameAtOrPast100Ticks) {
  test::PartsMachine m;
  m.SetTicks(1000);
  const uint64_t normal = FramesOf(&BitPatternPart);
  EXPECT_EQ(m.pc.bios().ticks(), 1100u);
  EXPECT_GT(normal, 100u);

  test::PartsMachine jumping;
  jumping.SetTicks(1001);  // t = 3k: 99, then 102, never 100
  jumping.pc.SetVector(8, &JumpingTick);
  FramesOf(&BitPatternPart);
  EXPECT_GE(jumping.pc.bios().ticks(), 1103u);
  EXPECT_LT(jumping.pc.bios().ticks(), 1106u);
}

}  // namespace
