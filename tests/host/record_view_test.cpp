// --record-view inside: only with --record, only that word; the video then
// holds two 4:3 pictures side by side in the largest 8:3 area.
#include <gtest/gtest.h>

#include <vector>

#include "host/cli/options.h"
#include "support/parse_command_line.h"
#include "host/record/frame_scaler.h"
#include "player/inside_view/inside_view.h"

namespace {

using testing_support::ParseCommandLine;

TEST(RecordView, InsideBesideARecordingAndNothingElse) {
  // No file is recorded here: the command line is only parsed, so the path is just text.
  const auto with = ParseCommandLine({"--record", "/tmp/view.mp4", "--record-view", "inside"});
  ASSERT_TRUE(with.options) << with.message;
  EXPECT_TRUE(with.options->record_view);
  EXPECT_FALSE(ParseCommandLine({"--record", "/tmp/view.mp4"}).options->record_view);
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  // The first case has the right word but no --record; the other two have --record and a wrong or
  // empty word, so each fails for one reason only.
  for (const Case& c : {Case{{"--record-view", "inside"}, "--record-view is for --record"},
                        Case{{"--record", "/tmp/view.mp4", "--record-view", "outside"}, "use inside"},
                        Case{{"--record", "/tmp/view.mp4", "--record-view", ""}, "use inside"}}) {
    const auto r = ParseCommandLine(c.args);
    EXPECT_FALSE(r.options) << c.says;
    EXPECT_EQ(r.exit_code, 2) << c.says;
    // Only a fragment of the message is matched, so the wording around it may change freely.
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
}

TEST(RecordView, TwoPicturesFillTheLargestEightByThreeArea) {
  struct Case {
    int w, h;
    host::PictureArea want;
  };
  // The first three are limited by width: 1920 wide gives 1920 * 3 / 8 = 720 high, and the 360
  // rows left split into 180 above and below. The last is limited by height: 300 * 8 / 3 = 800
  // wide, leaving 100 columns on each side.
  for (const Case& c : std::vector<Case>{{1920, 1080, {0, 180, 1920, 720}},
                                         {3840, 2160, {0, 360, 3840, 1440}},
                                         {1440, 1080, {0, 270, 1440, 540}},
                                         {1000, 300, {100, 0, 800, 300}}}) {
    // The ratio comes from the player's own constants, so changing their shape breaks these
    // expectations.
    const host::PictureArea a =
        host::FitAspect(c.w, c.h, player::InsideView::kBesideWidth, player::InsideView::kBesideHeight);
    EXPECT_EQ(a.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(a.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(a.width, c.want.width) << c.w << "x" << c.h;
    EXPECT_EQ(a.height, c.want.height) << c.w << "x" << c.h;
  }
}

}  // namespace
