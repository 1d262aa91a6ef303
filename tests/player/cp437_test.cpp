#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "player/cp437.h"

TEST(CodePage437, Utf8IsConvertedRawBytesPass) {
  EXPECT_EQ(player::ToCodePage437("\xC3\xA4\xC3\xA4ni\xC3\xA4"), "\x84\x84\x6E\x69\x84");
  EXPECT_EQ(player::ToCodePage437("\x84\x84\x6E\x69\x84"), "\x84\x84\x6E\x69\x84");
  EXPECT_EQ(player::ToCodePage437("-hidepart"), "-hidepart");
  EXPECT_EQ(player::ToCodePage437("\xC3\x96\xC3\x85"), "\x99\x8F");  // Ö Å
  EXPECT_EQ(player::ToCodePage437("\xE2\x82\xAC"), "\xE2\x82\xAC") << "a character CP437 lacks stays raw";
}

// What is not UTF-8 is taken raw, whole, even where a part of it would
// convert.
TEST(CodePage437, BytesThatAreNotUtf8StayRaw) {
  for (const std::string word : {
           "\xC3\xA4\xC3",              // cut inside a character
           "\xC0\xA4",                  // overlong form
           "\xE0\x80\x80",              // overlong form of three bytes
           "\xED\xA0\x80",              // a surrogate
           "\xF4\x90\x80\x80",          // beyond U+10FFFF
           "\xC3\xA4\x80",              // a continuation byte alone
           "\xC3(",                     // a lead byte without its continuation
           "\xF0\x9F\x98\x80\xC3\xA4",  // four bytes, a character CP437 lacks
       }) {
    EXPECT_EQ(player::ToCodePage437(word), word) << testing::PrintToString(word);
  }
}

// Every character of the upper half, as the C library's own CP437
// conversion spells it in UTF-8, becomes its byte.
TEST(CodePage437, UpperHalfAgreesWithTheSystemsIconv) {
  std::string upper;
  for (int b = 0x80; b <= 0xFF; b++) upper += static_cast<char>(b);
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string utf8(upper.size() * 4, '\0');
  char* in = upper.data();
  size_t in_left = upper.size();
  char* out = utf8.data();
  size_t out_left = utf8.size();
  ASSERT_NE(iconv(cd, &in, &in_left, &out, &out_left), static_cast<size_t>(-1));
  iconv_close(cd);
  utf8.resize(utf8.size() - out_left);

  EXPECT_EQ(player::ToCodePage437(utf8), upper);
}
