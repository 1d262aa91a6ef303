// The fire: spreading by truncated means, the border columns, the drawing
// of column 320 through the linear addressing, and the end test.
#include <gtest/gtest.h>

#include <cstring>

#include "parts/fire_part.h"
#include "parts_machine.h"
#include "platform/marker.h"

namespace {

void SetBottomRows(FireGrid& grid, int16_t value) {
  for (int c = 0; c < kFireColumns; ++c) grid[c][34] = grid[c][35] = value;
}

TEST(FireSpread, BottomRowsOf200RiseAsTruncatedMeans) {
  test::PartsMachine m;
  SetBottomRows(Fire.FireField, 200);
  FireSpread();
  for (int c = 1; c <= 319; ++c) {
    ASSERT_EQ(Fire.FireNext[c][34], 200) << c;
    ASSERT_EQ(Fire.FireNext[c][33], 66) << c;
    for (int r = 1; r <= 32; ++r) ASSERT_EQ(Fire.FireNext[c][r], 0) << c << "," << r;
  }
  // Copied back with the bottom rows at 200 again, as a seed would.
  SetBottomRows(Fire.FireNext, 200);
  std::memcpy(Fire.FireField, Fire.FireNext, sizeof(FireGrid));
  FireSpread();
  for (int c = 2; c <= 318; ++c) {
    ASSERT_EQ(Fire.FireNext[c][33], 110) << c;
    ASSERT_EQ(Fire.FireNext[c][32], 22) << c;
  }
  EXPECT_EQ(Fire.FireNext[1][33], 88);    // next to the zero border column
  EXPECT_EQ(Fire.FireNext[319][33], 88);
  EXPECT_EQ(Fire.FireNext[0][33], 0);     // borders are never computed
  EXPECT_EQ(Fire.FireNext[320][33], 0);
}

TEST(FireSpread, LeftRightAndBelowOf254And253GiveThe253) {
  test::PartsMachine m;
  Fire.FireField[99][10] = 254;
  Fire.FireField[101][10] = 254;
  Fire.FireField[100][11] = 253;
  Fire.FireField[100][9] = 254;  // above: not read
  FireSpread();
  EXPECT_EQ(Fire.FireNext[100][10], 253);
}

TEST(FireDraw, BorderColumn320LandsInColumn0OfTheNextRow) {
  test::PartsMachine m;
  Fire.FireField[0][35] = 77;
  Fire.FireField[320][35] = 123;
  Fire.FireField[320][0] = 45;
  Fire.FireField[7][3] = 0x1FF;  // the low byte is drawn
  FireDraw();
  EXPECT_EQ(m.at(test::Offset(0, 186)), 123);
  EXPECT_EQ(m.at(test::Offset(0, 151)), 45);  // over column 0's row 1
  EXPECT_EQ(m.at(test::Offset(319, 185)), 0);
  EXPECT_EQ(m.at(test::Offset(7, 153)), 0xFF);
}

TEST(FirePart, StartedAtTick65300RunsItsWhole380Ticks) {
  // The low word wraps after 236 ticks; the part goes on past it.
  test::PartsMachine m;
  m.SetTicks(65300);
  MarkPartStart("FirePart");
  FirePart();
  MarkPartEnd();
  EXPECT_EQ(m.pc.bios().ticks(), 65300u + 381);
  EXPECT_GT(m.pc.markers().stretches().back().frames, 1u);
  // The frame shows fresh seeds in the two bottom rows, values 0..254.
  bool any_seed = false;
  for (int x = 1; x < 320; ++x) any_seed |= m.at(test::Offset(x, 185)) != 0;
  EXPECT_TRUE(any_seed);
}

TEST(FirePart, RunsUntilTheTickCountPasses380) {
  test::PartsMachine m;
  FirePart();
  EXPECT_EQ(m.pc.bios().ticks(), 381u);
}

}  // namespace
