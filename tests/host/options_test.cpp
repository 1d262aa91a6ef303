/*
 * Checks how command line words become run options, and how the small parsers for record sizes,
 * card ports and key names and the progress line treat their edges. A parse gives either options
 * or, for a mistake, a one-line message starting with "beatflash: " and exit code 2, so the tests
 * look at `options` before they read through it. The output files named here are only parsed and
 * no show is run. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "host/cli/options.h"
#include "support/parse_command_line.h"

namespace {

using testing_support::ParseCommandLine;

// Everything after "--" is passed on as it stands, so "-ei" is not looked up as an option there.
// 1:02.5 is one minute and 2.5 seconds, 62.5 s.
TEST(Options, WordsAfterTheSeparatorAreTheDosCommandLine) {
  const auto r = ParseCommandLine({"--headless", "--until", "1:02.5", "--key", "3:esc", "--", "-ei", "x"});
  ASSERT_TRUE(r.options);
  EXPECT_TRUE(r.options->headless);
  EXPECT_DOUBLE_EQ(*r.options->until_seconds, 62.5);
  ASSERT_EQ(r.options->keys.size(), 1u);
  EXPECT_EQ(r.options->keys[0].make_code, 0x01);
  EXPECT_EQ(r.options->words, (std::vector<std::string>{"-ei", "x"}));
}

TEST(Options, MistakesGiveOneLineAndExitCodeTwo) {
  // The rows cover unknown names, a missing value, malformed values and paths that cannot be used.
  // Each row needs at least one word, because bad[0] names it in a failure. /no/such/folder must
  // not exist on the machine running the test.
  for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{
           {"--bogus"}, {"--until", "soon"}, {"--key", "3"}, {"--key", "x:esc"}, {"--key", "1:f13"},
           {"--clock", "25:00:00"}, {"--machine", "z80"}, {"--dir", "/no/such/folder"}, {"--until"},
           {"-ei", "ääniä"}, {"--record", "/no/such/folder/show.mp4"}, {"--record", "/"},
           {"--record-size", "1441x1080"}, {"--record-size", "wide"}, {"--record-size", "2x2"}}) {
    const auto r = ParseCommandLine(bad);
    EXPECT_FALSE(r.options) << bad[0];
    EXPECT_EQ(r.exit_code, 2) << bad[0];
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    EXPECT_EQ(r.message.rfind("beatflash: ", 0), 0u) << r.message;
  }
}

TEST(Options, RecordRunsHeadlessAtTheGivenSize) {
  const auto r = ParseCommandLine({"--record", "show.mp4", "--record-size", "1920x1080"});
  ASSERT_TRUE(r.options) << r.message;
  // --headless was not given: --record alone turns it on.
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(*r.options->record, "show.mp4");
  EXPECT_EQ(r.options->record_width, 1920);
  EXPECT_EQ(r.options->record_height, 1080);
  const auto plain = ParseCommandLine({});
  ASSERT_TRUE(plain.options);
  EXPECT_FALSE(plain.options->record);
  EXPECT_EQ(plain.options->record_width, 1440);
  EXPECT_EQ(plain.options->record_height, 1080);
}

// Both sides must be even and lie within 64x48 and 3840x2160, limits included. 3842 and 62 are the
// nearest even widths outside, so they fail on the range alone, while 640x481 is in range and
// fails for its odd height. The separator may be x or X, but nothing may surround or follow the
// two numbers.
TEST(Options, RecordSizes) {
  struct Case {
    const char* text;
    int w, h;  // 0 for a refused size
  };
  for (const Case& c : std::vector<Case>{{"1440x1080", 1440, 1080}, {"640X480", 640, 480}, {"64x48", 64, 48},
                                         {"3840x2160", 3840, 2160}, {"3842x2160", 0, 0},
                                         {"3840x2162", 0, 0}, {"7680x4320", 0, 0}, {"62x48", 0, 0},
                                         {"640x481", 0, 0}, {"640x", 0, 0}, {"x480", 0, 0}, {"640x480x2", 0, 0},
                                         {"-640x480", 0, 0}, {"640 x 480", 0, 0}, {"", 0, 0}}) {
    const auto size = host::ParseRecordSize(c.text);
    EXPECT_EQ(size.has_value(), c.w != 0) << c.text;
    // Reads the size only when there is one. A wrongly accepted or refused text has already failed
    // the check above.
    if (size && c.w != 0) {
      EXPECT_EQ(*size, std::pair(c.w, c.h)) << c.text;
    }
  }
}

TEST(Options, UnknownOptionSaysWhereDosWordsGo) {
  const auto r = ParseCommandLine({"--recrod", "x.mp4"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.message.find("unknown option --recrod"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("after --"), std::string::npos) << r.message;
}

// Names are matched without regard to case, as "Enter" shows. The codes follow the keyboard's
// layout and not the characters: "1" is 0x02, but "0" comes after 9 and is 0x0B. An unknown name
// gives 0, which therefore cannot stand for a key.
TEST(Options, KeyNames) {
  EXPECT_EQ(host::MakeCodeForKeyName("space"), 0x39);
  EXPECT_EQ(host::MakeCodeForKeyName("Enter"), 0x1C);
  EXPECT_EQ(host::MakeCodeForKeyName("q"), 0x10);
  EXPECT_EQ(host::MakeCodeForKeyName("m"), 0x32);
  EXPECT_EQ(host::MakeCodeForKeyName("0"), 0x0B);
  EXPECT_EQ(host::MakeCodeForKeyName("1"), 0x02);
  EXPECT_EQ(host::MakeCodeForKeyName("tab"), 0x0F);
  EXPECT_EQ(host::MakeCodeForKeyName("f1"), 0);
}

}  // namespace

#include "host/run/progress.h"

// 30 of 120 s is 25%, so 5 of the 20 cells are filled. 30 s of show in 2 s of real time is 15x,
// and the 90 s left at that speed take 6 s.
TEST(Progress, LineShowsShareShowTimeSpeedAndTimeLeft) {
  const std::string line = host::ProgressLine(30.0, 120.0, 2.0, 20);
  EXPECT_EQ(line, "[#####...............]  25%  show 0:30 / 2:00  15.0x real time  0:06 left");
  // 200 of 120 s would be 166%; the share stops at 100%.
  EXPECT_NE(host::ProgressLine(200.0, 120.0, 1.0, 10).find("100%"), std::string::npos);
}

namespace {

TEST(Options, SoundCardBaseAndWavFile) {
  struct Case {
    const char* text;
    int base;  // -1: refused
  };
  // Digits are hexadecimal with or without the prefix, so "240" is 0x240. "0x10220" would become a
  // valid 0x220 if it were cut to 16 bits, so it must be refused on its full value.
  for (const Case c : {Case{"0x220", 0x220}, Case{"0x200", 0x200}, Case{"0X270", 0x270}, Case{"240", 0x240},
                       Case{"0x225", -1}, Case{"0x280", -1}, Case{"0x1F0", -1}, Case{"0x", -1}, Case{"two", -1},
                       Case{"0x0220", 0x220}, Case{"0x10220", -1}, Case{"", -1}}) {
    const auto parsed = host::ParseGusBase(c.text);
    EXPECT_EQ(parsed ? *parsed : -1, c.base) << c.text;
  }
  const auto r = ParseCommandLine({"--gus-base", "0x240", "--wav", "out.wav"});
  ASSERT_TRUE(r.options);
  EXPECT_EQ(r.options->gus_base, 0x240);
  EXPECT_EQ(r.options->wav, std::filesystem::path("out.wav"));
  EXPECT_EQ(ParseCommandLine({}).options->gus_base, 0x220);
  // A base of 0 stands for no card, which is why it must differ from the default of 0x220 checked
  // above.
  EXPECT_EQ(ParseCommandLine({"--no-gus"}).options->gus_base, 0);
  // The last row has a valid port and is refused for the contradiction with --no-gus.
  for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{
           {"--gus-base", "0x225"}, {"--gus-base", "0x300"}, {"--no-gus", "--gus-base", "0x220"}}) {
    const auto e = ParseCommandLine(bad);
    EXPECT_FALSE(e.options);
    EXPECT_EQ(e.exit_code, 2);
    EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("--gus-base"), std::string::npos) << e.message;
  }
}

}  // namespace
