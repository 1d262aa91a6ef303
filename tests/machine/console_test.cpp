// The screen consoles: DOS standard output through the ANSI driver, and the
// run time's console text through the BIOS teletype.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "machine/vga_fonts.h"

namespace {

using machine::Machine;

// This write goes to handle 1, standard output, so the text passes through the escape interpreter.
// An ASSERT in a void helper leaves only the helper, and the calling test goes on after the
// failure. The length is cut to 16 bits, so one call can carry at most 65535 bytes.
void DosPrint(Machine& pc, const std::string& text) {
  uint16_t written = 0;
  ASSERT_EQ(pc.dos().Write(1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()),
                           &written),
            0);
  ASSERT_EQ(written, text.size());
}

// Escapes are not interpreted on this path, and there is no count or error to check.
void ConsolePrint(Machine& pc, const std::string& text) {
  pc.runtime().ConsoleWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Character and attribute planes share one offset, two per cell with 80 cells to a row: row 1,
// column 0 is at 160. This holds only in the 80-column text mode.
uint8_t TextChar(Machine& pc, int row, int col) { return pc.vga().memory().Plane(0, (row * 80 + col) * 2); }
uint8_t TextAttr(Machine& pc, int row, int col) { return pc.vga().memory().Plane(1, (row * 80 + col) * 2); }

std::pair<int, int> Cursor(Machine& pc) {
  uint8_t row, col;
  pc.vga().GetCursor(0, &row, &col);
  return {row, col};
}

// Whether the 8x8 cell of mode 13h shows `ch` in `colour` on colour 0.
::testing::AssertionResult CellShows(Machine& pc, int row, int col, uint8_t ch, uint8_t colour) {
  // One glyph byte is one line of the cell, with its top bit leftmost. Row 1, column 2 starts at 8
  // * 320 + 16 = 2576. Clear bits must show colour 0, so leftovers from an earlier character fail
  // too.
  const auto& glyph = machine::SystemFonts().glyph8x8[ch];
  const uint8_t* screen = pc.vga().memory().chained();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t want = (glyph[y] & (0x80 >> x)) ? colour : 0;
      const uint8_t got = screen[(row * 8 + y) * 320 + col * 8 + x];
      if (got != want)
        return ::testing::AssertionFailure() << "cell " << row << "," << col << " pixel " << x << "," << y << " is "
                                             << int{got} << ", not " << int{want};
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(AnsiConsole, ClearScreenBlanksAndHomes) {
  Machine pc;
  DosPrint(pc, "some text\r\nmore");
  // This shows that text had reached the screen, so the blanks found later come from the clear.
  EXPECT_EQ(TextChar(pc, 1, 0), 'm');
  DosPrint(pc, "\x1b[2J");
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(TextChar(pc, row, col), ' ');
      ASSERT_EQ(TextAttr(pc, row, col), 0x07);
    }
  }
  EXPECT_EQ(Cursor(pc), std::make_pair(0, 0));
  EXPECT_EQ(pc.vga().registers().CursorAddress(), 0) << "the hardware cursor follows";
}

TEST(AnsiConsole, CursorPositionColoursAndEraseToEndOfLine) {
  Machine pc;
  // Positions in the sequence count from 1, so 5;10 is row 4, column 9. ANSI and the attribute
  // byte number colours differently: bold gives 0x08, red 31 gives 0x04 and blue 44 gives 0x10,
  // together 0x1C.
  DosPrint(pc, "\x1b[5;10H\x1b[1;31;44mZ\x1b[0mq");
  EXPECT_EQ(TextChar(pc, 4, 9), 'Z');
  EXPECT_EQ(TextAttr(pc, 4, 9), 0x1C) << "bright red on blue";
  EXPECT_EQ(TextChar(pc, 4, 10), 'q');
  EXPECT_EQ(TextAttr(pc, 4, 10), 0x07);
  DosPrint(pc, "\x1b[5;10H\x1b[K");
  EXPECT_EQ(TextChar(pc, 4, 9), ' ');
  EXPECT_EQ(TextChar(pc, 4, 10), ' ');
  // The erase left the cursor at row 4, column 9, so two up and three right reach row 2, column
  // 12. The literal is split because B is a hex digit and would otherwise join the \x08 escape.
  DosPrint(pc, "\x1b[2A\x1b[3Cx\rA\x08" "B");
  EXPECT_EQ(TextChar(pc, 2, 12), 'x');
  EXPECT_EQ(TextChar(pc, 2, 0), 'B') << "CR to column 0, BS back over the A";
  DosPrint(pc, "\x1b[99;99Hy");  // clamped to the last cell; the write wraps and scrolls
  EXPECT_EQ(TextChar(pc, 23, 79), 'y');
}

TEST(AnsiConsole, Mode13TextLandsInEightByEightCellsOfColourSeven) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  // The second line is a space, the umlaut and the exclamation mark, which leaves the cursor at
  // row 1, column 3.
  DosPrint(pc, "\x1b[2J" "Hi\r\n" " \x84!");
  EXPECT_TRUE(CellShows(pc, 0, 0, 'H', 7));
  EXPECT_TRUE(CellShows(pc, 0, 1, 'i', 7));
  EXPECT_TRUE(CellShows(pc, 1, 1, 0x84, 7)) << "code page 437 a-umlaut";
  EXPECT_TRUE(CellShows(pc, 1, 2, '!', 7));
  EXPECT_TRUE(CellShows(pc, 0, 2, ' ', 7));
  EXPECT_EQ(Cursor(pc), std::make_pair(1, 3));
}

TEST(AnsiConsole, Mode13WrapsAtFortyColumnsAndTheTwentySixthLineScrolls) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  DosPrint(pc, "\x1b[2J");
  // The last letter has no line feed after it. Of the 25 line feeds, 24 walk down to row 24 and
  // the last one scrolls once, so z stays on the bottom row with the cursor in column 1.
  for (int line = 0; line < 26; ++line) {
    DosPrint(pc, std::string(1, static_cast<char>('a' + line)));
    if (line < 25) DosPrint(pc, "\r\n");
  }
  EXPECT_TRUE(CellShows(pc, 0, 0, 'b', 7)) << "line 0 scrolled away";
  EXPECT_TRUE(CellShows(pc, 23, 0, 'y', 7));
  EXPECT_TRUE(CellShows(pc, 24, 0, 'z', 7));
  EXPECT_TRUE(CellShows(pc, 24, 1, ' ', 7)) << "the scrolled-in line is colour 0";
  // The cursor stands after the z, so 39 dots fill columns 1 to 39 and the W is the first
  // character of a new line.
  DosPrint(pc, std::string(39, '.') + "W");
  EXPECT_TRUE(CellShows(pc, 23, 39, '.', 7)) << "the 40th column filled, the line wrapped and scrolled";
  EXPECT_TRUE(CellShows(pc, 24, 0, 'W', 7));
}

TEST(AnsiConsole, ADataAreaOfNoRowsOrColumnsKeepsTheCursorAtTheCorner) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  pc.Write8(0x44A, 0);     // 0 columns
  pc.Write8(0x484, 0xFF);  // 256 rows, a zero in its byte
  // The string goes through absolute positioning, a printed character, a line feed and a relative
  // move, each of which has to cope with a screen size of zero.
  DosPrint(pc, "\x1b[9;9Hx\r\ny\x1b[3C");
  EXPECT_EQ(Cursor(pc), std::make_pair(0, 0));
}

TEST(AnsiConsole, SwallowsUnknownSequences) {
  Machine pc;
  DosPrint(pc, "\x1b[=13h\x1b[?7lok\x1bX!");
  EXPECT_EQ(TextChar(pc, 0, 0), 'o');
  EXPECT_EQ(TextChar(pc, 0, 1), 'k');
  EXPECT_EQ(TextChar(pc, 0, 2), '!') << "ESC and the byte after it are dropped";
}

TEST(RuntimeConsole, WritesAtTheCursorWithoutEscapesAndScrolls) {
  Machine pc;
  // ESC, [, 2 and J each take a cell here, hence the cursor at column 4 of row 1.
  ConsolePrint(pc, "Hi\r\n\x1b[2J");
  EXPECT_EQ(TextChar(pc, 0, 0), 'H');
  EXPECT_EQ(TextChar(pc, 1, 0), 0x1B) << "ESC is a glyph here";
  EXPECT_EQ(TextChar(pc, 1, 1), '[');
  EXPECT_EQ(Cursor(pc), std::make_pair(1, 4));
  ConsolePrint(pc, "\r\n");
  // The lines start on row 2, so W is the first to reach row 24. The line feeds after W and X
  // scroll once each, which lifts A from row 2 to row 0 and X to row 23.
  for (int i = 0; i < 24; ++i) ConsolePrint(pc, std::string(1, static_cast<char>('A' + i)) + "\r\n");
  EXPECT_EQ(TextChar(pc, 0, 0), 'A') << "the first two lines scrolled off";
  EXPECT_EQ(TextChar(pc, 23, 0), 'X');
  EXPECT_EQ(Cursor(pc), std::make_pair(24, 0));
  pc.runtime().ConsoleClear();
  EXPECT_EQ(TextChar(pc, 23, 0), ' ');
  EXPECT_EQ(Cursor(pc), std::make_pair(0, 0));
}

TEST(BiosVideo, ModeSetFillsTheDataArea) {
  Machine pc;
  struct Case {
    uint8_t mode;
    uint16_t columns, page_bytes, char_height;
    uint8_t rows_minus_one;
  };
  // The last field is one less than the row count: 200 / 8 gives 25 rows, 480 / 16 gives 30 and
  // 400 / 16 gives 25.
  const Case cases[] = {{0x13, 40, 0xFA00, 8, 24}, {0x12, 80, 0xA000, 16, 29}, {0x03, 80, 0x1000, 16, 24}};
  // The pointer starts at address 0, not at the data area, so the indexes below are absolute
  // addresses.
  const uint8_t* bda = pc.bios().low_memory();
  auto word = [&](uint32_t a) { return static_cast<uint16_t>(bda[a] | bda[a + 1] << 8); };
  for (const Case& c : cases) {
    // Printing first moves the cursor off the corner, without which the check for cursor home
    // would prove nothing.
    ConsolePrint(pc, "xy");
    pc.bios().SetVideoMode(c.mode);
    EXPECT_EQ(bda[0x449], c.mode);
    EXPECT_EQ(word(0x44A), c.columns);
    EXPECT_EQ(word(0x44C), c.page_bytes);
    EXPECT_EQ(bda[0x484], c.rows_minus_one);
    EXPECT_EQ(word(0x485), c.char_height);
    EXPECT_EQ(word(0x450), 0) << "cursor home";
    EXPECT_EQ(word(0x463), 0x3D4);
  }
  // The cursor shape is read after the loop and so belongs to mode 0x03, which has to stay the
  // last case.
  EXPECT_EQ(bda[0x460], 0x0E);
  EXPECT_EQ(bda[0x461], 0x0D);
}

TEST(BiosVideo, ModeSetClearsUnlessBitSevenAndLoadsTheFont) {
  Machine pc;
  pc.bios().SetVideoMode(0x13);
  pc.Write8(0xA0000 + 100, 9);
  // 0x93 is mode 0x13 with bit 7 set.
  pc.bios().SetVideoMode(0x93);
  EXPECT_EQ(pc.Read8(0xA0000 + 100), 9) << "bit 7 keeps video memory";
  pc.bios().SetVideoMode(0x13);
  EXPECT_EQ(pc.Read8(0xA0000 + 100), 0);
  pc.bios().SetVideoMode(0x03);
  const auto& glyph = machine::SystemFonts().glyph8x16['A'];
  // Each character has a slot of 32 bytes in plane 2, although the font fills only 16, so 'A' (65)
  // starts at 2080.
  for (int line = 0; line < 16; ++line) EXPECT_EQ(pc.vga().memory().Plane(2, 'A' * 32 + line), glyph[line]);
  EXPECT_EQ(glyph[2], 0x10) << "the IBM-shaped 'A' of the 8x16 font";
}

}  // namespace
