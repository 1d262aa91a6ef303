/*
 * Holds three small pictures as text and turns them into colour tables while compiling, so nothing
 * is converted at run time. A picture is a set of strings plus a key that gives its symbols
 * palette indices, and FromArt joins the two into one flat array. The three arrays at the end are
 * the result; the art and the keys stay private to this unit.
 */
#include "parts/bitmaps.h"

#include <string_view>

namespace {

// Palette indices of the default mode-13h palette.
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kWhite = 15;

struct ArtKey {
  char symbol;
  uint8_t colour;
};

// Turns rows of ASCII art (top to bottom) into the column-major layout the
// parts read; a character not in the key is colour 0.
template <typename Element, int Columns, int Rows, int Keys>
constexpr std::array<Element, Columns * Rows> FromArt(const std::string_view (&art)[Rows],
                                                      const ArtKey (&key)[Keys]) {
  std::array<Element, Columns * Rows> bitmap{};
  for (int r = 0; r < Rows; ++r) {
    // A string needs at least Columns characters, since art[r][c] has no length check here;
    // characters beyond Columns are dropped without notice.
    for (int c = 0; c < Columns; ++c) {
      for (const ArtKey& k : key) {
        // The title's first 'o', at column 6 of row 6, lands at 6 * 12 + 6 = 78 as colour 12.
        // There is no break, so a symbol listed twice in a key would take the later colour.
        if (art[r][c] == k.symbol) bitmap[c * Rows + r] = k.colour;
      }
    }
  }
  return bitmap;
}

// "RYTMIN VÄLÄYS", the flash of the rhythm; the umlaut dots sit in row 9.
constexpr std::string_view kCaptionArt[kCaptionRows] = {
    "..........................",
    "###.#.#.###.#...#.###.#..#",
    "#.#.#.#..#..##.##..#..##.#",
    "#.#..#...#..#.#.#..#..#.##",
    "##...#...#..#...#..#..#..#",
    "#.#..#...#..#...#..#..#..#",
    "#.#..#...#..#...#.###.#..#",
    "..........................",
    "..........................",
    ".....#.#.....#.#..........",
    "..........................",
    ".#.#..#..#....#..#.#.###..",
    ".#.#.#.#.#...#.#.#.#.#....",
    ".#.#.###.#...###..#..###..",
    ".#.#.#.#.#...#.#..#....#..",
    "..#..#.#.###.#.#..#..###..",
    "..........................",
    "..........................",
    "..........................",
    "..........................",
    "..........................",
};
constexpr ArtKey kCaptionKey[] = {{'#', kLightGreen}};

// The show's name in green over "DEMO" in red.
constexpr std::string_view kTitleArt[kTitleRows] = {
    "##..###.###.###.###.#...###.###.#..#",
    "#.#.#...#.#..#..#...#...#.#.#...#..#",
    "##..##..###..#..##..#...###.###.####",
    "#.#.#...#.#..#..#...#...#.#...#.#..#",
    "##..###.#.#..#..#...###.#.#.###.#..#",
    "....................................",
    "......oo..ooo.o.o..o................",
    "......o.o.o...ooo.o.o...............",
    "......o.o.oo..ooo.o.o...............",
    "......o.o.o...o.o.o.o...............",
    "......oo..ooo.o.o..o................",
    "....................................",
};
constexpr ArtKey kTitleKey[] = {{'#', kLightGreen}, {'o', kLightRed}};

// A blue cross on white.
constexpr std::string_view kCrossArt[kCrossRows] = {
    "...##.......",
    "...##.......",
    "...##.......",
    "############",
    "############",
    "...##.......",
    "...##.......",
    "...##.......",
    "...##.......",
};
// The dot has a key entry here, so all 108 cells carry a colour; in the caption and the title it
// stays 0.
constexpr ArtKey kCrossKey[] = {{'#', kLightBlue}, {'.', kWhite}};

}  // namespace

// constinit rejects a table that can't be computed at compile time, so it is filled before any
// start-up code runs.
constinit const std::array<uint8_t, kCaptionColumns * kCaptionRows> CaptionBitmap =
    FromArt<uint8_t, kCaptionColumns, kCaptionRows>(kCaptionArt, kCaptionKey);
constinit const std::array<uint16_t, kTitleColumns * kTitleRows> TitleBitmap =
    FromArt<uint16_t, kTitleColumns, kTitleRows>(kTitleArt, kTitleKey);
constinit const std::array<uint16_t, kCrossColumns * kCrossRows> CrossBitmap =
    FromArt<uint16_t, kCrossColumns, kCrossRows>(kCrossArt, kCrossKey);
