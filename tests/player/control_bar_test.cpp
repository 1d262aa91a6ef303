// The control bar's model, the help table and the kept settings: what both
// faces draw and store, without a run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "player/control_bar.h"
#include "player/controls.h"
#include "player/listen_settings.h"

namespace {

// The bar stays at full opacity for two seconds after input, then fades linearly over half a
// second: 2.25 s is halfway through the fade, so 0.5, and 2.5 s gives 0. Pausing overrides the
// clock, which is why 60 s while paused still gives 1.
TEST(ControlBar, ShowsWhilePausedOrForTwoSecondsAfterInputThenFades) {
  struct Case {
    double since;
    bool paused;
    double opacity;
  };
  for (const Case& c : {Case{0.0, false, 1.0}, Case{1.99, false, 1.0}, Case{2.25, false, 0.5},
                        Case{2.5, false, 0.0}, Case{60.0, false, 0.0}, Case{60.0, true, 1.0}}) {
    EXPECT_DOUBLE_EQ(player::BarOpacity(c.since, c.paused), c.opacity) << c.since << (c.paused ? " paused" : "");
  }
}

TEST(ControlBar, FractionsOfTheSeekBarAndShowTimes) {
  struct Case {
    double fraction, total, seconds;
  };
  // Fractions outside 0 to 1 are clamped before scaling, so 1.7 of a 117 s show seeks to 117 s and
  // not to 198.9. A total of 0 gives 0 for any fraction.
  for (const Case& c : {Case{0.0, 117.0, 0.0}, Case{0.5, 117.0, 58.5}, Case{1.0, 117.0, 117.0},
                        Case{-0.2, 117.0, 0.0}, Case{1.7, 117.0, 117.0}, Case{0.5, 0.0, 0.0}}) {
    EXPECT_DOUBLE_EQ(player::SeekFromFraction(c.fraction, c.total), c.seconds) << c.fraction << " of " << c.total;
  }
  EXPECT_DOUBLE_EQ(player::FractionOf(58.5, 117.0), 0.5);
  EXPECT_DOUBLE_EQ(player::FractionOf(500.0, 117.0), 1.0);
  // Without a special case for a zero total this would be a division by zero, and the bar would
  // have no usable position.
  EXPECT_DOUBLE_EQ(player::FractionOf(5.0, 0.0), 0.0) << "a show of unknown length";
}

TEST(ControlBar, ChaptersAreThePartsNumberedWithReadableNames) {
  player::ShowOutline outline;
  outline.parts = {{"TitlePart", 0.3}, {"ScaledHyperbolaPart", 40.0}, {"PlaidPart", 80.0}};
  outline.end_seconds = 100.0;
  // Numbers follow the order of the outline, starting at 1. The name loses its trailing "Part" and
  // is split at the inner capital; the label prints 40.0 s as 0:40.
  const std::vector<player::Chapter> chapters = player::ChaptersOf(outline);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[1].number, 2);
  EXPECT_EQ(chapters[1].name, "Scaled Hyperbola");
  EXPECT_EQ(player::ChapterLabel(chapters[1]), "part 2 Scaled Hyperbola, 0:40");

  struct Case {
    double seconds;
    int number;  // 0: none
  };
  // A chapter owns the time from its own start up to the next one's: 39.9 is still part 1 and 40.0
  // is already part 2. Before the first start, at 0.0, there is no chapter and the pointer is
  // null.
  for (const Case& c : {Case{0.0, 0}, Case{0.3, 1}, Case{39.9, 1}, Case{40.0, 2}, Case{99.0, 3}}) {
    const player::Chapter* at = player::ChapterAt(chapters, c.seconds);
    EXPECT_EQ(at ? at->number : 0, c.number) << c.seconds;
  }
  // Hovering: the nearest mark within reach, none farther away.
  const player::Chapter* near = player::ChapterNear(chapters, 100.0, 0.41, 0.02);
  // Position and reach are fractions of the bar: 0.41 lies 0.01 from part 2's mark at 40 of 100 s,
  // inside the reach of 0.02. At 0.6 the closest marks, 0.4 and 0.8, are both 0.2 away.
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->number, 2);
  EXPECT_EQ(player::ChapterNear(chapters, 100.0, 0.6, 0.02), nullptr);
}

TEST(Help, EveryControlOnceWithItsKeysInOneColumn) {
  const std::vector<std::string> lines = player::HelpLines();
  ASSERT_EQ(lines.size(), player::Controls().size());
  std::set<player::Control> seen;
  // npos means no line has set the column yet; the first line sets it and the later ones must
  // agree.
  size_t column = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    const player::ControlInfo& c = player::Controls()[i];
    // Inserting into the set fails on a duplicate, so a control listed twice in the table is
    // caught here.
    EXPECT_TRUE(seen.insert(c.control).second) << c.keys;
    // A reverse search limited to position 0 can only match at the start, so this checks that the
    // line begins with its keys.
    EXPECT_EQ(lines[i].rfind(c.keys, 0), 0u) << lines[i];
    const size_t what = lines[i].find(c.what);
    ASSERT_NE(what, std::string::npos) << lines[i];
    if (column == std::string::npos) column = what;
    EXPECT_EQ(what, column) << "descriptions start in one column: " << lines[i];
  }
  EXPECT_EQ(player::Describe(player::Control::kHelp).keys, std::string("?, F1"));
  EXPECT_EQ(player::Describe(player::Control::kEnd).keys, std::string("Esc"));
}

TEST(ListenSettings, WrittenAndReadBackAndBrokenTextGivesDefaults) {
  const player::ListenSettings kept{-6.0, true};
  // Pins the exact stored text, one "name value" pair per line, so that a change of format shows
  // up even if writer and reader change together.
  EXPECT_EQ(player::FormatListenSettings(kept), "volume_db -6\nmuted 1\n");
  const player::ListenSettings back = player::ParseListenSettings(player::FormatListenSettings(kept));
  EXPECT_EQ(back.volume_db, -6.0);
  EXPECT_TRUE(back.muted);

  struct Case {
    const char* text;
    double volume_db;
    bool muted;
  };
  // Each line stands or falls by itself: a bad one leaves its setting at the default, and the
  // lines after it are still read.
  for (const Case& c : {
           Case{"", 0.0, false},
           Case{"volume_db -4\n", -4.0, false},
           Case{"muted 1", 0.0, true},
           Case{"volume_db 12\nmuted 0\n", 0.0, false},     // above the most: the most
           Case{"volume_db -999\n", -40.0, false},          // below the least: the least
           Case{"volume_db -5\n", -6.0, false},             // between steps: to a whole step
           Case{"volume_db loud\nmuted 7\n", 0.0, false},   // not numbers, not a flag
           Case{"volume_db -4 dB\n", 0.0, false},           // more on the line than a setting
           Case{"colour 3\nvolume_db -10\n", -10.0, false},  // an unknown line is passed over
       }) {
    const player::ListenSettings s = player::ParseListenSettings(c.text);
    EXPECT_EQ(s.volume_db, c.volume_db) << c.text;
    EXPECT_EQ(s.muted, c.muted) << c.text;
  }
}

}  // namespace
