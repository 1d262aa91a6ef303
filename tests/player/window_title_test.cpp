// What the title, the on-screen line and the screenshot names say.
#include <gtest/gtest.h>

#include "player/window_title.h"

namespace {

// Checks the texts built from a show position, a volume or a file name against exact strings.
// Times in the title are cut to whole seconds, so 62.9 reads 1:02, while screenshot names round to
// hundredths.
TEST(WindowTitle, ShowTimeLengthPartAndSound) {
  player::ShowPosition at{62.9, 117.0, 12, 18, "PlaidPart"};
  EXPECT_EQ(player::WindowTitle(at, true, false), "12/18 Plaid \u00b7 1:02 / 1:57 \u00b7 beatflash");
  EXPECT_EQ(player::WindowTitle(at, false, true),
            "12/18 Plaid \u00b7 1:02 / 1:57 \u00b7 paused \u00b7 no sound \u00b7 beatflash");
  EXPECT_EQ(player::PositionLine(at), "1:02 / 1:57  part 12 of 18");
  EXPECT_EQ(player::VolumeLine(-4.0, false), "volume -4 dB");
  EXPECT_EQ(player::VolumeLine(-4.0, true), "muted");
  EXPECT_EQ(player::FullScreenLine(true), "full screen");
  EXPECT_EQ(player::FullScreenLine(false), "window");
  EXPECT_EQ(player::ScreenshotLine("beatflash-01m02.50s.png"), "saved beatflash-01m02.50s.png");
  EXPECT_EQ(player::ScreenshotLine(""), "no picture saved");
  // Part number 0 drops the part from the title, and a length of 0 also drops the " / 1:57".
  EXPECT_EQ(player::WindowTitle({5.0, 117.0, 0, 18, ""}, true, false), "0:05 / 1:57 \u00b7 beatflash");
  EXPECT_EQ(player::WindowTitle({5.0, 0, 0, 0, ""}, true, false), "0:05 \u00b7 beatflash");
  EXPECT_EQ(player::ReadablePartName("ScaledHyperbolaPart"), "Scaled Hyperbola");
  EXPECT_EQ(player::ReadablePartName("Part"), "Part");
  EXPECT_EQ(player::ScreenshotName(62.5), "beatflash-01m02.50s.png");
  EXPECT_EQ(player::ScreenshotName(0.004), "beatflash-00m00.00s.png");
  // Rounding comes before the split into minutes: 59.999 becomes 60.00 and carries to 01m00.00s,
  // not 00m60.00s.
  EXPECT_EQ(player::ScreenshotName(59.999), "beatflash-01m00.00s.png");
  EXPECT_LT(player::ScreenshotName(9.5), player::ScreenshotName(10.25));  // names sort in show order
}

}  // namespace
