// The bitmaps hold exactly the cells, colours and rows the parts are built for.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "parts/bitmaps.h"

namespace {

// Colour 0 counts as unlit: it appears in per_colour but never in the other three maps.
struct Census {
  std::map<int, int> per_colour;                // colour -> cells
  std::map<int, std::set<int>> rows, columns;   // colour -> rows / columns used
  std::map<int, int> per_row;                   // row -> lit cells
};

// Cells are stored column by column, so with 11 rows, column 2, row 3 is index 2 * 11 + 3 = 25.
// Swapped dimensions would scramble the census.
template <typename Bitmap>
Census Count(const Bitmap& bitmap, int columns, int rows) {
  Census census;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const int v = bitmap[c * rows + r];
      ++census.per_colour[v];
      if (v == 0) continue;
      census.rows[v].insert(r);
      census.columns[v].insert(c);
      ++census.per_row[r];
    }
  }
  return census;
}

TEST(CaptionBitmap, TwoLinesOfGlyphsAndFourAccentDots) {
  const Census n = Count(CaptionBitmap, kCaptionColumns, kCaptionRows);
  // Colour 0 has its own entry, so two entries leave 10 as the sole lit colour.
  EXPECT_EQ(n.per_colour.size(), 2u);
  EXPECT_EQ(n.per_colour.at(10), 126);
  // A row gets an entry only through a lit cell, so a missing key means an empty row.
  for (int empty : {0, 7, 8, 10, 16, 17, 18, 19, 20}) EXPECT_EQ(n.per_row.count(empty), 0u) << "row " << empty;
  EXPECT_EQ(n.per_row.at(9), 4);
  for (int r = 1; r <= 6; ++r) EXPECT_GT(n.per_row.at(r), 0) << r;
  for (int r = 11; r <= 15; ++r) EXPECT_GT(n.per_row.at(r), 0) << r;
}

TEST(TitleBitmap, GreenTitleOverARedWord) {
  const Census n = Count(TitleBitmap, kTitleColumns, kTitleRows);
  EXPECT_EQ(n.per_colour.size(), 3u);  // 0, 10 and 12, high bytes clear
  EXPECT_EQ(n.per_colour.at(10), 89);
  EXPECT_EQ(n.per_colour.at(12), 40);
  EXPECT_EQ(n.rows.at(10), (std::set<int>{0, 1, 2, 3, 4}));
  // The sets are ordered: begin is the leftmost column used, rbegin the rightmost. Gaps between
  // them go unchecked.
  EXPECT_EQ(*n.columns.at(10).begin(), 0);
  EXPECT_EQ(*n.columns.at(10).rbegin(), 35);
  EXPECT_EQ(n.rows.at(12), (std::set<int>{6, 7, 8, 9, 10}));
  EXPECT_EQ(*n.columns.at(12).begin(), 6);
  EXPECT_EQ(*n.columns.at(12).rbegin(), 20);
}

TEST(CrossBitmap, BlueCrossOnWhite) {
  for (int c = 0; c < kCrossColumns; ++c) {
    for (int r = 0; r < kCrossRows; ++r) {
      // Both bars are two cells thick: (3, 0) expects 9, (0, 0) expects 15.
      const bool cross = c == 3 || c == 4 || r == 3 || r == 4;
      EXPECT_EQ(CrossBitmap[c * kCrossRows + r], cross ? 9 : 15) << c << "," << r;
    }
  }
}

}  // namespace
