// Number options refused in one form: "OPTION: use RULE, not 'VALUE'", the
// rule saying the range in words, the value cut short when it is long, and
// exit code 2. Long and huge numbers are refused the same way, never thrown
// or overflowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/options.h"
#include "support/parse_command_line.h"

namespace {

// Words that are built at run time, such as a 310-digit number.
host::ParseResult ParseWords(const std::vector<std::string>& words) {
  // The array holds pointers into the strings of `words`, so `words` must stay alive and unchanged
  // until the parse returns.
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  return testing_support::ParseCommandLine(args);
}

// About 1e310, beyond the largest double (about 1.8e308). A plain conversion would give infinity
// or throw.
const std::string k310Digits(310, '9');

// Each expected text is only the start of the message, so a row may stop before the quoted value
// where its shortened form is not the point.
TEST(NumberOptions, BadValuesSayTheRangeInWords) {
  struct Case {
    std::vector<std::string> words;
    std::string first_words;  // the message after "beatflash: "
  };
  // The rows sit just outside a limit or break a naive check. 2147483647 still fits a 32-bit int
  // and must fail on the range, while 20000000000 does not fit one. "nan" compares false with both
  // limits, so a test for "too low or too high" alone would let it through. 0x225 lies inside the
  // port range but not on a step of 0x10.
  for (const Case& c : std::vector<Case>{
           {{"--scale", "0"}, "--scale: use a whole number from 1 to 16, not '0'"},
           {{"--scale", "17"}, "--scale: use a whole number from 1 to 16, not '17'"},
           {{"--scale", "2147483647"}, "--scale: use a whole number from 1 to 16, not '2147483647'"},
           {{"--scale", "-3"}, "--scale: use a whole number from 1 to 16, not '-3'"},
           {{"--scale", "2.5"}, "--scale: use a whole number from 1 to 16"},
           {{"--scale", ""}, "--scale: use a whole number from 1 to 16, not ''"},
           {{"--gain", ""}, "--gain: use a number of dB from -40 to 20"},
           {{"--until", ""}, "--until: use a show time from 0 to 60:00"},
           {{"--clock", ""}, "--clock: use a time of day"},
           {{"--gus-base", ""}, "--gus-base: use a port"},
           {{"--record-size", ""}, "--record-size: use WxH"},
           {{"--gain", "21"}, "--gain: use a number of dB from -40 to 20"},
           {{"--gain", "-40.5"}, "--gain: use a number of dB from -40 to 20"},
           {{"--gain", "1e3"}, "--gain: use a number of dB from -40 to 20"},
           {{"--gain", "nan"}, "--gain: use a number of dB from -40 to 20"},
           {{"--gain", k310Digits}, "--gain: use a number of dB from -40 to 20"},
           {{"--gus-base", "0x225"}, "--gus-base: use a port from 0x200 to 0x270 in steps of 0x10"},
           {{"--until", "soon"}, "--until: use a show time from 0 to 60:00 in seconds or minutes:seconds"},
           {{"--until", k310Digits}, "--until: use a show time from 0 to 60:00"},
           {{"--until", "20000000000"},
            "--until: use a show time from 0 to 60:00 in seconds or minutes:seconds, e.g. 30 or 1:15, not '20000000000'"},
           {{"--until", "60:00.001"}, "--until: use a show time from 0 to 60:00"},
           {{"--until", k310Digits + ":00"}, "--until: use a show time from 0 to 60:00"},
           {{"--key", k310Digits + ":esc"}, "--key: use T:NAME, a show time from 0 to 60:00 and a key"},
           {{"--key", "3:f13"}, "--key: use T:NAME"},
           {{"--screenshot", k310Digits + "=x.png"}, "--screenshot: use T=FILE, a show time from 0 to 60:00"},
           {{"--clock", "24:00:00"}, "--clock: use a time of day HH:MM:SS from 00:00:00 to 23:59:59"},
           {{"--record-size", "1441x1080"}, "--record-size: use WxH, even numbers from 64x48 up to 3840x2160"}}) {
    const auto r = ParseWords(c.words);
    EXPECT_FALSE(r.options) << c.words[0];
    EXPECT_EQ(r.exit_code, 2) << c.words[0];
    // rfind with position 0 looks for a match only at the very start, so a result of 0 means the
    // message begins with this text.
    EXPECT_EQ(r.message.rfind("beatflash: " + c.first_words, 0), 0u) << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    // The 310-digit values alone are longer than this limit, so a message that quoted one in full
    // would fail here.
    EXPECT_LT(r.message.size(), 200u) << "a long value is cut short: " << r.message;
  }
}

TEST(NumberOptions, EdgesOfEachRangeAreAccepted) {
  const auto r = ParseWords({"--scale", "16", "--gain", "-40", "--until", "60:00", "--key", "0:esc", "--screenshot",
                        "59:59.999=x.png", "--gus-base", "0x270"});
  ASSERT_TRUE(r.options) << r.message;
  EXPECT_EQ(r.options->scale, 16);
  EXPECT_DOUBLE_EQ(r.options->line_gain_db, -40);
  EXPECT_DOUBLE_EQ(*r.options->until_seconds, 3600);
  // at(0) throws on an empty list, so a key that was not stored fails the test instead of reading
  // past the end.
  EXPECT_DOUBLE_EQ(r.options->keys.at(0).at_seconds, 0);
  EXPECT_DOUBLE_EQ(r.options->screenshots.at(0).at_seconds, 3599.999);
  EXPECT_EQ(r.options->gus_base, 0x270);
  // The lower end of the scale and the upper end of the gain, here with an explicit plus sign,
  // which the number parser must take.
  const auto low = ParseWords({"--scale", "1", "--gain", "+20", "--until", "0.5"});
  ASSERT_TRUE(low.options) << low.message;
  EXPECT_EQ(low.options->scale, 1);
  EXPECT_DOUBLE_EQ(low.options->line_gain_db, 20);
}

}  // namespace
