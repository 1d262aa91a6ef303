// The settings a run starts from, read by one set of checks for both faces:
// the page's address and the command line refuse the same values in the
// same words, and the clock takes exactly HH:MM:SS.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "player/address_settings.h"
#include "player/run_settings.h"

namespace {

// Feeds clock texts, address queries and command-line arguments to the parsers and compares the
// values or refusal texts with ones written out here. Every query is parsed with kLocal as the
// time of day to fall back on, so no result depends on when the tests run. The last test takes the
// page's refusal as the model for the command line's, so those two wordings can't drift apart
// unnoticed.
const player::ClockTime kLocal{9, 30, 15};

TEST(RunSettings, TheClockIsExactlyTwoDigitsEach) {
  struct Case {
    const char* text;
    bool good;
  };
  // Some bad texts would pass a looser check: a number parser that takes signs and spaces would
  // accept "+12:-0:00" and " 12:00:00", and "12:0:000" has the right eight characters but the
  // wrong split.
  for (const Case& c : std::vector<Case>{
           {"12:00:00", true},  {"00:00:00", true},   {"23:59:59", true},  {"24:00:00", false},
           {"12:60:00", false}, {"12:00:60", false},  {"9:00:00", false},  {"+12:-0:00", false},
           {" 12:00:00", false}, {"12:00:00 ", false}, {"12:0:000", false}, {"12-00-00", false},
           {"", false},         {"1a:00:00", false},
       }) {
    EXPECT_EQ(player::ParseClock(c.text).has_value(), c.good) << "'" << c.text << "'";
  }
  // Three different values reveal swapped fields, and 08 and 09 would fail if a leading zero meant
  // octal.
  const auto t = player::ParseClock("07:08:09");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->hour, 7);
  EXPECT_EQ(t->minute, 8);
  EXPECT_EQ(t->second, 9);
}

TEST(AddressSettings, GoodAddressesGiveTheirSettings) {
  const player::AddressSettings none = player::SettingsFromQuery("", kLocal);
  EXPECT_EQ(none.problem, "");
  EXPECT_EQ(none.settings.start_seconds, 0);
  EXPECT_FALSE(none.settings.paused);
  EXPECT_EQ(none.settings.machine, "486");
  EXPECT_EQ(none.settings.clock.hour, 9) << "the viewer's time of day by default";

  // 1:02.5 is 60 + 2.5 = 62.5 s. Both '+' and %20 part the words, and the two %20 in a row must
  // not add an empty word.
  const player::AddressSettings all =
      player::SettingsFromQuery("?t=1:02.5&paused=1&args=-ei+%C3%A4%C3%A4ni%C3%A4%20%20x&machine=386&clock=23:05:00", kLocal);
  EXPECT_EQ(all.problem, "");
  EXPECT_DOUBLE_EQ(all.settings.start_seconds, 62.5);
  EXPECT_TRUE(all.settings.paused);
  EXPECT_EQ(all.settings.words, (std::vector<std::string>{"-ei", "\xC3\xA4\xC3\xA4ni\xC3\xA4", "x"}));
  EXPECT_EQ(all.settings.machine, "386");
  EXPECT_EQ(all.settings.clock.hour, 23);
  EXPECT_EQ(all.settings.clock.minute, 5);

  // Names the page does not know are left alone; a lone '%' stays as it is.
  const player::AddressSettings other = player::SettingsFromQuery("look=crt&args=100%&t=0", kLocal);
  EXPECT_EQ(other.problem, "");
  EXPECT_EQ(other.settings.words, std::vector<std::string>{"100%"});
}

TEST(AddressSettings, BadAddressesAreRefusedInTheProgramsWords) {
  const std::string show_time = "use a show time from 0 to 60:00 in seconds or minutes:seconds, e.g. 30 or 1:15";
  struct Case {
    const char* query;
    std::string problem;
  };
  // 60:01 is one second past the limit, and the twenty nines overflow a 64-bit integer. 1e3 would
  // be 1000 s, within the range, so it is refused for its form alone. Values are quoted after
  // decoding: %20 comes back as a space.
  for (const Case& c : std::vector<Case>{
           {"t=60:01", "t: " + show_time + ", not '60:01'"},
           {"t=99999999999999999999", "t: " + show_time + ", not '99999999999999999999'"},
           {"t=-5", "t: " + show_time + ", not '-5'"},
           {"t=", "t: " + show_time + ", not ''"},
           {"t=1e3", "t: " + show_time + ", not '1e3'"},
           {"paused=yes", "paused: use 1 to hold the picture or 0 to play, not 'yes'"},
           {"machine=286", "unknown machine '286': use 386, 486 or pentium"},
           {"clock=12:00", "clock: use a time of day HH:MM:SS from 00:00:00 to 23:59:59, not '12:00'"},
           {"clock=%2012:00:00", "clock: use a time of day HH:MM:SS from 00:00:00 to 23:59:59, not ' 12:00:00'"},
           {"t=5&machine=386&t=6", "t is given more than once"},
           {"args=a&args=b", "args is given more than once"},
           {"args=-ei%00x", "args: the DOS command line cannot hold a NUL character (%00)"},
       }) {
    EXPECT_EQ(player::SettingsFromQuery(c.query, kLocal).problem, c.problem) << c.query;
  }
}

// `text` as an address carries it: every byte but letters and digits as %XX.
std::string Encoded(const std::string& text) {
  std::string out;
  // The unsigned type matters: a negative char is undefined for isalnum and would print as more
  // than two hex digits. '+' becomes %2B, since a bare '+' would be read as a space.
  for (unsigned char c : text) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return out;
}

// The command line refuses the same values with the same rule: only the
// setting's name differs.
TEST(AddressSettings, ThePageAndTheProgramRefuseAlike) {
  struct Case {
    const char* option;
    const char* setting;
    const char* value;
  };
  for (const Case& c : std::vector<Case>{
           {"--start", "t", "60:01"},
           {"--start", "t", "99999999999999999999"},
           {"--clock", "clock", "+12:-0:00"},
           {"--clock", "clock", " 12:00:00"},
           {"--clock", "clock", "12:00:00 "},
           {"--machine", "machine", "286"},
       }) {
    const std::vector<const char*> args = {"beatflash", c.option, c.value};
    const host::ParseResult program = host::ParseOptions(static_cast<int>(args.size()), args.data());
    ASSERT_FALSE(program.options) << c.option << " " << c.value;
    std::string page = player::SettingsFromQuery(std::string(c.setting) + "=" + Encoded(c.value), kLocal).problem;
    ASSERT_FALSE(page.empty()) << c.setting << "=" << c.value;
    // The page's words, with the option's name in place of the setting's.
    const size_t name = page.find(c.setting);
    ASSERT_NE(name, std::string::npos);
    // Only the first match is replaced: "t: use a show time" becomes "--start: use a show time",
    // and the later t's stay.
    page.replace(name, std::string(c.setting).size(), c.option);
    EXPECT_NE(program.message.find(page), std::string::npos) << program.message << "\n vs " << page;
  }
  // Both values are good by themselves, so the repetition is the only reason to refuse.
  const std::vector<const char*> twice = {"beatflash", "--start", "1", "--start", "2"};
  const host::ParseResult program = host::ParseOptions(static_cast<int>(twice.size()), twice.data());
  EXPECT_NE(program.message.find(player::GivenTwice("--start")), std::string::npos) << program.message;
}

}  // namespace
