// --record-quality picks the encoder's settings; anything but its two words
// is a mistake on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "support/parse_command_line.h"
#include "host/record/video_recorder.h"

namespace {

using testing_support::ParseCommandLine;

// Gives the argument right after the first one equal to name, or an empty string when name is
// absent or comes last, so a missing option fails the comparisons below instead of reading past
// the end.
std::string ValueAfter(const std::vector<std::string>& args, const std::string& name) {
  const auto it = std::find(args.begin(), args.end(), name);
  // The end check comes first because it + 1 may not be formed from end().
  return it != args.end() && it + 1 != args.end() ? *(it + 1) : "";
}

TEST(RecordQuality, TwoWordsEachItsOwnEncodingAndNothingElse) {
  const auto standard = ParseCommandLine({});
  ASSERT_TRUE(standard.options);
  EXPECT_FALSE(standard.options->record_high_quality);
  const auto high = ParseCommandLine({"--record-quality", "high"});
  ASSERT_TRUE(high.options);
  EXPECT_TRUE(high.options->record_high_quality);
  ASSERT_TRUE(ParseCommandLine({"--record-quality", "standard"}).options);
  // "HIGH" pins the match as case-sensitive, and "" is a value that was given but is empty, which
  // must fail too.
  for (const char* bad : {"best", "", "HIGH", "2"}) {
    const auto r = ParseCommandLine({"--record-quality", bad});
    EXPECT_FALSE(r.options) << bad;
    EXPECT_EQ(r.exit_code, 2) << bad;
  }

  // The quality is left untouched for the first command line, so "fast" also pins what a default
  // RecordSettings encodes with.
  host::RecordSettings s;
  s.file = "show.mp4";
  const std::vector<std::string> fast = host::FfmpegArguments(s);
  s.quality = host::RecordQuality::kHigh;
  const std::vector<std::string> slow = host::FfmpegArguments(s);
  EXPECT_EQ(ValueAfter(fast, "-preset"), "faster");
  EXPECT_EQ(ValueAfter(slow, "-preset"), "medium");
  // Both keep ffmpeg's memory bounded and every frame's own time.
  EXPECT_EQ(ValueAfter(fast, "-threads"), "12");
  EXPECT_EQ(ValueAfter(slow, "-threads"), "8");
  for (const auto& args : {fast, slow}) {
    EXPECT_EQ(ValueAfter(args, "-fps_mode"), "passthrough");
  }
}

}  // namespace
