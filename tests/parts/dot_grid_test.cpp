// DotSprite and the dot-grid parts: sprite offsets, unclipped positions,
// the reads across wave-table borders and the shared wave counter.
#include <gtest/gtest.h>

#include <vector>

#include "parts/dot_grid_parts.h"
#include "parts/dot_sprite.h"
#include "parts/wave_tables.h"
#include "parts_machine.h"

namespace {

using test::Offset;

// Changed bytes of the window after a fill with `fill`.
std::vector<uint32_t> Touched(test::PartsMachine& m, uint8_t fill, uint32_t from = 0, uint32_t to = 0x10000) {
  std::vector<uint32_t> touched;
  for (uint32_t i = from; i < to; ++i) {
    if (m.at(i) != fill) touched.push_back(i);
  }
  return touched;
}

TEST(DotSprite, OffsetsOfTheQuarterAndHalfPointsForEveryPhase) {
  // (s/4, t/4) and (s/2, t/2) for phase AND 15 = 0..15.
  const int kQuarter[16][2] = {{-3, 3}, {-3, 3}, {-2, 3},  {-1, 2},  {0, 1},  {1, 0},  {2, -1}, {3, -2},
                               {3, -3}, {3, -3}, {2, -3},  {1, -2},  {0, -1}, {-1, 0}, {-2, 1}, {-3, 2}};
  const int kHalf[16][2] = {{-7, 7}, {-7, 7}, {-5, 6},  {-3, 4},  {0, 2},  {3, 0},  {5, -3}, {7, -5},
                            {7, -7}, {6, -7}, {4, -7},  {2, -5},  {0, -3}, {-3, 0}, {-5, 3}, {-7, 5}};
  test::PartsMachine m;
  for (int phase : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 31}) {
    m.Fill(0);
    DotSprite(100, 100, 10, static_cast<uint16_t>(phase));
    const int i = phase & 15;
    const std::vector<uint32_t> expected = [&] {
      std::vector<uint32_t> e = {Offset(100, 100), Offset(100 + kQuarter[i][0], 100 + kQuarter[i][1]),
                                 Offset(100 + kHalf[i][0], 100 + kHalf[i][1])};
      std::sort(e.begin(), e.end());
      e.erase(std::unique(e.begin(), e.end()), e.end());
      return e;
    }();
    EXPECT_EQ(Touched(m, 0), expected) << "phase " << phase;
  }
}

TEST(DotSprite, PhaseFourPlotsStraightDownAndTwelveStraightUp) {
  test::PartsMachine m;
  DotSprite(100, 100, 10, 20);
  EXPECT_EQ(Touched(m, 0), (std::vector<uint32_t>{Offset(100, 100), Offset(100, 101), Offset(100, 102)}));
  m.Fill(0);
  DotSprite(100, 100, 10, 12);
  EXPECT_EQ(Touched(m, 0), (std::vector<uint32_t>{Offset(100, 97), Offset(100, 99), Offset(100, 100)}));
}

TEST(WaveStrip, TablesInOrderFollowedBy1712) {
  EXPECT_EQ(Hump8[8], 8);
  EXPECT_EQ(Tri18[0], 2);
  EXPECT_EQ(Tri9[9], 8);
  EXPECT_EQ(Swing15[0], -15);
  EXPECT_EQ(Hump7b - Hump7, 80);
  EXPECT_EQ(WaveStrip[111], -14);
  EXPECT_EQ(WaveStrip[112], 1712);
}

TEST(CaptionPart, FirstZoomStepShowsNothing) {
  // Spacing 0 puts a whole column on one point; the empty last row wins.
  test::PartsMachine m;
  m.Fill(0xFF);
  BitmapZoomPass(CaptionShow, 0, 1, false);
  const std::vector<uint32_t> touched = Touched(m, 0xFF);
  EXPECT_FALSE(touched.empty());
  for (uint32_t offset : touched) EXPECT_EQ(m.at(offset), 0) << offset;
}

TEST(CaptionPart, ZoomStepEightPlotsRowZeroAboveTheScreen) {
  // Spacing 7, phase 8: the sprite points of row 0 in columns 0 and 16 get
  // y = -1 and y = -5, passed on as 65535 and 65531.
  test::PartsMachine m;
  m.Fill(0xFF);
  BitmapZoomPass(CaptionShow, 7, 8, false);
  // Column 0 is at x = 15, column 16 at x = 127; the points sit (+3, -3)
  // and (+7, -7) from the cell at y = Tri18[0] = 2.
  const uint16_t y1 = 65535, y5 = 65531;
  for (const uint16_t offset : {Offset(18, y1), Offset(22, y5), Offset(130, y1), Offset(134, y5)}) {
    EXPECT_EQ(m.at(offset), 0) << offset;  // row 0 is empty: drawn in colour 0
  }
  EXPECT_EQ(Offset(18, y1), 65234);  // in the hidden tail of the window
  EXPECT_EQ(Offset(22, y5), 63958);  // wrapped onto the last visible row
}

TEST(NoiseWavePart, StripEntry1712PlacesTheLastDotAtOffset11081) {
  test::PartsMachine m;
  m.Fill(0xFF);  // never drawn: colours are 0..254
  NoiseWavePass(2, 0, false);
  EXPECT_NE(m.at(11081), 0xFF);
  EXPECT_EQ(Offset(265, 1877), 11081);
  // With p = 1 the same cell reads 2 (Swing15's neighbour) and lands on screen.
  m.Fill(0xFF);
  NoiseWavePass(2, 1, false);
  EXPECT_EQ(m.at(11081), 0xFF);
}

TEST(BitmapParts, WaveCounterRunsOnFromCaptionToTitle) {
  test::PartsMachine m;
  CaptionPart();
  EXPECT_EQ(Wave.WaveCounter, 200);
  TitlePart();
  EXPECT_EQ(Wave.WaveCounter, 300);
  // Both end with an erase pass: nothing is left on the screen.
  EXPECT_TRUE(Touched(m, 0).empty());
}

TEST(BitmapParts, LastTitleWaveIsDrawnWherePhaseEightPutsIt) {
  // After a full CaptionPart the title's first wave cycle uses p = 8: its
  // cell (0, 0) sits at (15, 0 + WaveStrip[48 + 8] + 45) = (15, 63).
  test::PartsMachine m;
  Wave.WaveCounter = 200;
  m.Fill(0);
  BitmapWavePass(TitleShow, 1, Wave.WaveCounter & 15, 10, false);
  EXPECT_EQ(m.at(Offset(15, 18 + 45)), 10);
}

TEST(NoiseZoomPart, StartedNearTheTickWrapRunsItsFiftyTicks) {
  test::PartsMachine m;
  m.SetTicks(65500);
  NoiseZoomPart();
  EXPECT_EQ(m.pc.bios().ticks(), 65500u + 51);
  EXPECT_GT(Wave.WaveCounter, 320);
  // Cell (0, 0) is drawn at every spacing; the last pass's grey stays.
  const uint8_t v = m.at(Offset(0, Tri18[0]));
  EXPECT_GE(v, 16);
  EXPECT_LE(v, 31);
}

TEST(NoiseZoomPart, SpacingGrowsLargeWithinFiftyTicks) {
  test::PartsMachine m;
  NoiseZoomPart();
  EXPECT_GT(Wave.WaveCounter, 320);  // far past the screen width
}

TEST(CrossPart, RunsFiftyOneCyclesAndErasesItself) {
  test::PartsMachine m;
  Wave.WaveCounter = 5;
  CrossPart();
  EXPECT_EQ(Wave.WaveCounter, 5 + 51 * 6);
  EXPECT_TRUE(Touched(m, 0).empty());
}

}  // namespace
