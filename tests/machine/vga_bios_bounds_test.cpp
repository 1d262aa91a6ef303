// The BIOS text services draw only inside the screen's memory, whatever the
// cursor and the data area say: the program can write both. Each case is
// also a fuzz input under fuzz/corpus/ports (vga_teletype_row_200 and
// vga_bda_geometry); run on the sanitizer build, a write outside the card's
// memory fails the test there.
#include <gtest/gtest.h>

#include <functional>

#include "machine/machine.h"

namespace {

struct BoundsCase {
  const char* name;
  std::function<void(machine::Machine&)> setup;
  uint8_t expected_row, expected_column;
  bool drawn;  // whether the glyph shows on the visible screen
};

class BiosTextBounds : public ::testing::TestWithParam<BoundsCase> {};

void Poke(machine::Machine& pc, uint32_t bda_offset, uint8_t value) { pc.Write8(0x400 + bda_offset, value); }

// Bytes of the chain-4 screen that differ from colour 0.
int LitBytes(machine::Machine& pc) {
  int lit = 0;
  for (uint32_t a = 0; a < 64000; ++a) lit += pc.Read8(0xA0000 + a) != 0 ? 1 : 0;
  return lit;
}

TEST_P(BiosTextBounds, DrawsInsideTheScreenAndKeepsTheCursorOnIt) {
  const BoundsCase& c = GetParam();
  machine::Machine pc;
  pc.vga().SetMode(0x13, true);
  c.setup(pc);
  uint8_t row = 0, column = 0;
  pc.vga().GetCursor(0, &row, &column);
  EXPECT_EQ(row, c.expected_row);
  EXPECT_EQ(column, c.expected_column);
  EXPECT_EQ(LitBytes(pc) > 0, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Vga, BiosTextBounds,
    ::testing::Values(
        // Cursor row 200 in mode 13h: the glyph is dropped, the cursor comes
        // back to the last of the 25 rows and the screen scrolls.
        BoundsCase{"cursor_row_200",
                   [](machine::Machine& pc) {
                     pc.vga().SetCursor(0, 200, 0);
                     pc.vga().Teletype('A', 0, 0x0F);
                   },
                   24, 1, false},
        // Glyphs of 200 lines: the 8x16 font, drawn whole and no further.
        BoundsCase{"glyph_height_200",
                   [](machine::Machine& pc) {
                     Poke(pc, 0x85, 200);
                     pc.vga().Teletype('C', 0, 0x0F);
                   },
                   0, 1, true},
        // The data area claims glyphs of 255 lines, 65535 columns and 256
        // rows: the grid is 40 columns of 8x16 glyphs and the 12 rows that
        // fit the 64 KB window, so the cursor on row 30 is below it and the
        // scroll blanks those 12 rows.
        BoundsCase{"data_area_geometry",
                   [](machine::Machine& pc) {
                     Poke(pc, 0x85, 0xFF);
                     Poke(pc, 0x86, 0x00);
                     Poke(pc, 0x4A, 0xFF);
                     Poke(pc, 0x4B, 0xFF);
                     Poke(pc, 0x84, 0xFF);
                     pc.vga().SetCursor(0, 30, 50);
                     pc.vga().Teletype('B', 0, 0x0F);
                     pc.vga().ScrollUp(0, 0, 0, 0, 255, 255);
                   },
                   11, 0, false}),
    [](const ::testing::TestParamInfo<BoundsCase>& p) { return std::string(p.param.name); });

// The grid of an honest data area is the screen: a glyph on the last row is
// drawn, and one more line feed scrolls it up a row.
TEST(BiosTextBounds, LastRowStillDrawsAndScrolls) {
  machine::Machine pc;
  pc.vga().SetMode(0x13, true);
  pc.vga().SetCursor(0, 24, 39);
  pc.vga().Teletype('#', 0, 0x0F);
  EXPECT_GT(LitBytes(pc), 0);
  uint8_t row = 0, column = 0;
  pc.vga().GetCursor(0, &row, &column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 0);
  int lit_row_23 = 0;
  for (uint32_t a = 23 * 8 * 320; a < 24 * 8 * 320; ++a) lit_row_23 += pc.Read8(0xA0000 + a) != 0 ? 1 : 0;
  EXPECT_GT(lit_row_23, 0);
}

}  // namespace
