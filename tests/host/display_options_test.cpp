// The window and capture options.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/cli/options.h"
#include "support/parse_command_line.h"

namespace {

using testing_support::ParseCommandLine;

// Feeds argument lists to the parser and checks both outcomes: what a good line leaves in the
// options, and that a bad one yields no options and exit code 2.
TEST(DisplayOptions, ScreenshotsScaleFullscreenAndFrames) {
  const std::string frames = std::string(BEATFLASH_BINARY_DIR) + "/test_output/options_frames";
  // The folder has to exist before parsing, since a missing --frames folder is refused, as the
  // second test shows.
  std::filesystem::remove_all(frames);
  std::filesystem::create_directories(frames);
  const auto r = ParseCommandLine({"--screenshot", "1:02.5=a.png", "--screenshot", "3=b=c.png", "--scale", "3", "--fullscreen",
                        "--frames", frames.c_str(), "vault"});
  ASSERT_TRUE(r.options) << r.message;
  ASSERT_EQ(r.options->screenshots.size(), 2u);
  // Minutes and seconds add up: 1 * 60 + 2.5 = 62.5.
  EXPECT_DOUBLE_EQ(r.options->screenshots[0].at_seconds, 62.5);
  EXPECT_EQ(r.options->screenshots[0].file, "a.png");
  EXPECT_EQ(r.options->screenshots[1].file, "b=c.png") << "only the first = splits";
  EXPECT_EQ(r.options->scale, 3);
  EXPECT_TRUE(r.options->fullscreen);
  EXPECT_EQ(r.options->words, (std::vector<std::string>{"vault"})) << "a screenshot takes one value";
}

TEST(DisplayOptions, MistakesAreRefused) {
  // In turn: no = sign, a time that is no number, an empty file name, a scale of zero, and two
  // folders that are not there.
  for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{
           {"--screenshot", "1.5"}, {"--screenshot", "soon=x.png"}, {"--screenshot", "2="}, {"--scale", "0"},
           {"--frames", "/proc/no/such/place"}, {"--frames", BEATFLASH_BINARY_DIR "/test_output/no_such_frames"}}) {
    const auto r = ParseCommandLine(bad);
    EXPECT_FALSE(r.options) << bad[0] << " " << bad[1];
    EXPECT_EQ(r.exit_code, 2);
  }
}

}  // namespace
