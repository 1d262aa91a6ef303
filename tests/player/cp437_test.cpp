#include <gtest/gtest.h>

#include "player/cp437.h"

TEST(CodePage437, Utf8IsConvertedRawBytesPass) {
  EXPECT_EQ(player::ToCodePage437("\xC3\xA4\xC3\xA4ni\xC3\xA4"), "\x84\x84\x6E\x69\x84");
  EXPECT_EQ(player::ToCodePage437("\x84\x84\x6E\x69\x84"), "\x84\x84\x6E\x69\x84");
  EXPECT_EQ(player::ToCodePage437("-hidepart"), "-hidepart");
  EXPECT_EQ(player::ToCodePage437("\xC3\x96\xC3\x85"), "\x99\x8F");  // Ö Å
  EXPECT_EQ(player::ToCodePage437("\xE2\x82\xAC"), "\xE2\x82\xAC") << "a character CP437 lacks stays raw";
}
