// The sharp and crt looks as the painter draws them: each source pixel's
// share of the picture, the colours kept, the scan lines a monitor shows
// for each mode, black and white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "player/look/look.h"
#include "player/look/look_painter.h"

namespace {

using player::Look;

struct Size {
  int width, height;
};

// The window sizes of the tests and the 4:3 picture in each (letterboxed
// where the window is wider).
constexpr Size kWindows[] = {{640, 480}, {1280, 960}, {1366, 768}, {1920, 1080}};
// Mode 13h, mode 12h, mode 3.
constexpr Size kModes[] = {{320, 200}, {640, 480}, {720, 400}};

Size Picture43(Size window) {
  // The height limits the wide windows: 1366x768 gives 1024x768 and 1920x1080 gives 1440x1080.
  const int width = std::min(window.width, window.height * 4 / 3);
  return {width, width * 3 / 4};
}

std::vector<uint32_t> Filled(Size s, uint32_t rgb) { return std::vector<uint32_t>(static_cast<size_t>(s.width) * s.height, rgb); }

// Returns the painter's own picture, not a copy: the reference is good only while the painter
// lives, and its contents change with the next Paint.
const std::vector<uint32_t>& Paint(player::LookPainter& painter, const std::vector<uint32_t>& source, Size s, Look look,
                                   Size out) {
  painter.Paint(source.data(), s.width, s.height, s.width, look, out.width, out.height);
  return painter.picture();
}

// How much of the picture each source column (or row) lights, in output
// pixels: every fourth column is lit at a time, so that each one's light is
// a run of its own along the middle row (or column).
std::vector<double> Coverage(Size mode, Size out, bool columns) {
  const int count = columns ? mode.width : mode.height;
  // -1 marks a source line whose light was not found; the test's check that the least is at least
  // 0 catches it.
  std::vector<double> coverage(static_cast<size_t>(count), -1);
  player::LookPainter painter;
  // Lighting every fourth line leaves three dark ones between neighbours. Even when 720 columns
  // shrink to 640, those three span about 2.7 output pixels, so two runs can't merge. Four phases
  // cover all lines.
  for (int phase = 0; phase < 4; ++phase) {
    std::vector<uint32_t> source = Filled(mode, 0);
    for (int y = 0; y < mode.height; ++y)
      for (int x = 0; x < mode.width; ++x)
        if ((columns ? x : y) % 4 == phase) source[static_cast<size_t>(y) * mode.width + x] = 0xFFFFFF;
    const std::vector<uint32_t>& picture = Paint(painter, source, mode, Look::kSharp, out);
    const int length = columns ? out.width : out.height;
    int lit = phase;
    double run = 0;
    // Goes one step past the end, where the pixel counts as black, so that a run touching the edge
    // of the picture is closed and stored too.
    for (int i = 0; i <= length; ++i) {
      const uint32_t p = i == length ? 0
                         : columns   ? picture[static_cast<size_t>(out.height / 2) * out.width + i]
                                     : picture[static_cast<size_t>(i) * out.width + out.width / 2];
      if ((p & 0xFF) != 0) {
        // A pixel shared between a lit and a dark line counts by its brightness, so a blue value
        // of 51 adds 0.2 of a pixel.
        run += (p & 0xFF) / 255.0;
      } else if (run > 0) {
        // Surplus runs would index past the end of the vector; they are not stored, but still
        // advance `lit`, so the check below reports them.
        if (lit < count) coverage[lit] = run;
        lit += 4;
        run = 0;
      }
    }
    // Each run advances `lit` by 4 from the phase. With 200 rows and phase 3 there are 50 lit
    // rows, so it must end at 203; a merged or missing run leaves it lower.
    EXPECT_EQ(lit, phase + 4 * ((count - phase + 3) / 4)) << "one run of light per lit line";
  }
  return coverage;
}

TEST(SharpLook, EverySourcePixelCoversTheSameAreaWithinOneOutputPixel) {
  for (const Size mode : kModes) {
    for (const Size window : kWindows) {
      const Size out = Picture43(window);
      for (const bool columns : {true, false}) {
        const std::vector<double> c = Coverage(mode, out, columns);
        const auto [least, most] = std::minmax_element(c.begin(), c.end());
        const double share = columns ? static_cast<double>(out.width) / mode.width
                                     : static_cast<double>(out.height) / mode.height;
        SCOPED_TRACE(testing::Message() << mode.width << "x" << mode.height << " in " << window.width << "x"
                                        << window.height << (columns ? " across" : " down"));
        EXPECT_GE(*least, 0) << "every line lit somewhere";
        // Shares are often uneven, 200 rows on 960 giving 4.8 each. Plain pixel repetition would
        // mix rows of 4 and 5; here the widths may differ by one pixel at most, and each must be
        // within one of the exact share.
        EXPECT_LE(*most - *least, 1.0);
        EXPECT_NEAR(*least, share, 1.0);
        EXPECT_NEAR(*most, share, 1.0);
      }
    }
  }
}

TEST(SharpLook, ThePictureKeepsTheSourcesColours) {
  for (const Size mode : kModes) {
    std::vector<uint32_t> source = Filled(mode, 0);
    // A fixed seed gives the same noise on every run. The low eight bits are shifted out, as they
    // are the least random ones of such a generator.
    uint32_t seed = 12345;
    for (uint32_t& p : source) {
      seed = seed * 1103515245 + 12345;
      p = (seed >> 8) & 0xFFFFFF;
    }
    auto means = [](const std::vector<uint32_t>& pixels) {
      std::vector<double> sum(3, 0);
      for (uint32_t p : pixels)
        for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
      for (double& s : sum) s /= static_cast<double>(pixels.size());
      return sum;
    };
    const std::vector<double> before = means(source);
    for (const Size window : kWindows) {
      player::LookPainter painter;
      const std::vector<double> after = means(Paint(painter, source, mode, Look::kSharp, Picture43(window)));
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(after[c], before[c], 0.5) << mode.width << "x" << mode.height << " in " << window.width << "x"
                                              << window.height << ", channel " << c;
    }
  }
}

// The level of each output row down the middle of a crt picture of an even
// grey: red, green and blue added.
std::vector<int> CrtColumn(Size mode, Size out, uint32_t grey) {
  player::LookPainter painter;
  const std::vector<uint32_t>& picture = Paint(painter, Filled(mode, grey), mode, Look::kCrt, out);
  std::vector<int> levels;
  for (int y = 0; y < out.height; ++y) {
    const uint32_t p = picture[static_cast<size_t>(y) * out.width + out.width / 2];
    // The three channels are added because the mask dims them unequally from stripe to stripe; a
    // single channel would depend on which column is sampled.
    levels.push_back(static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)));
  }
  return levels;
}

TEST(CrtLook, TwoHundredLineModesAreDoubleScannedTheOthersSingle) {
  struct Case {
    Size mode;
    int scan_lines;
  };
  // Only the 200-line mode is doubled, to 400. The 320x480 case shows that the height decides this
  // and not the width of 320.
  for (const Case c : {Case{{320, 200}, 400}, Case{{720, 400}, 400}, Case{{640, 480}, 480}, Case{{320, 480}, 480}}) {
    for (const Size out : {Size{1280, 960}, Size{1440, 1080}, Size{2880, 2160}}) {
      const std::vector<int> levels = CrtColumn(c.mode, out, 0x808080);
      // Halfway between the peaks and the gaps of the middle of the
      // picture (the first and last lines have no neighbour to share with).
      const auto [least, most] = std::minmax_element(levels.begin() + 20, levels.end() - 20);
      const int middle = (*least + *most) / 2;
      int periods = 0;
      // Counts the upward crossings of the middle level, one for each scan line that follows a
      // gap.
      for (size_t y = 1; y < levels.size(); ++y) periods += levels[y - 1] <= middle && levels[y] > middle;
      // A picture that begins inside a bright line has no crossing for it, so that line is added
      // here.
      if (levels[0] > middle) ++periods;
      EXPECT_EQ(periods, c.scan_lines) << c.mode.width << "x" << c.mode.height << " at " << out.width << "x"
                                       << out.height;
    }
  }
}

TEST(CrtLook, TheGapsBetweenScanLinesBrightenWithTheLevel) {
  auto gap_to_line = [](uint32_t grey) {
    // The 400 scan lines fall on 1080 rows, 2.7 rows each, enough to tell line from gap. A hundred
    // rows are cut from each end to keep the picture's edges out of the measure.
    const std::vector<int> levels = CrtColumn({320, 200}, {1440, 1080}, grey);
    const auto [least, most] = std::minmax_element(levels.begin() + 100, levels.end() - 100);
    // Gap divided by peak: 0 is a black gap, 1 no visible gap at all. The cast keeps this from
    // being an integer division.
    return static_cast<double>(*least) / *most;
  };
  const double dark = gap_to_line(0x303030), bright = gap_to_line(0xC0C0C0);
  EXPECT_LT(dark, 0.45) << "a dark line has a deep gap";
  EXPECT_GT(bright, dark + 0.3) << "a bright line swells into its gap";
}

TEST(CrtLook, BlackStaysBlackAndWhiteKeepsMostOfItsLight) {
  for (const Size mode : kModes) {
    for (const Size out : {Size{1280, 960}, Size{1440, 1080}, Size{2880, 2160}}) {
      player::LookPainter painter;
      const std::vector<uint32_t>& black = Paint(painter, Filled(mode, 0), mode, Look::kCrt, out);
      // Must be checked before the white picture is painted: both references come from the same
      // painter, and the second Paint replaces what `black` refers to.
      EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint32_t p) { return p == 0; }))
          << mode.width << "x" << mode.height;
      const std::vector<uint32_t>& white = Paint(painter, Filled(mode, 0xFFFFFF), mode, Look::kCrt, out);
      double sum = 0;
      for (uint32_t p : white) sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
      // Scaled so that 1 is full white on all three channels.
      const double mean = sum / (3.0 * 255 * static_cast<double>(white.size()));
      // The mask dims the other two colours of each stripe, the beam and
      // the glow give most of it back.
      EXPECT_GE(mean, 0.75) << mode.width << "x" << mode.height << " at " << out.width << "x" << out.height;
      EXPECT_LE(mean, 0.95) << mode.width << "x" << mode.height << " at " << out.width << "x" << out.height;
    }
  }
}

TEST(Looks, ARepaintAfterSomeRowsChangedIsAFreshPaintersPicture) {
  const Size mode{320, 200}, out{1280, 960};
  std::vector<uint32_t> source = Filled(mode, 0x204060);
  for (const Look look : {Look::kSharp, Look::kCrt}) {
    player::LookPainter kept;
    EXPECT_TRUE(kept.Paint(source.data(), mode.width, mode.height, mode.width, look, out.width, out.height));
    // Paint returns whether the picture changed; with the same source, look and size it reports
    // false.
    EXPECT_FALSE(kept.Paint(source.data(), mode.width, mode.height, mode.width, look, out.width, out.height))
        << "the same picture again";
    // The first and last rows have a neighbour on one side only, and 57 and 58 adjoin, so the
    // cases cover the edges and two touching rows. The changes build up, and inverting the pixels
    // guarantees that each round differs from the one before.
    for (const int row : {0, 57, 58, 199}) {
      for (int x = 100; x < 140; ++x) source[static_cast<size_t>(row) * mode.width + x] ^= 0xFFFFFF;
      EXPECT_TRUE(kept.Paint(source.data(), mode.width, mode.height, mode.width, look, out.width, out.height));
      player::LookPainter fresh;
      // Compared inside EXPECT_TRUE so that a failure doesn't print over a million pixels.
      EXPECT_TRUE(Paint(fresh, source, mode, look, out) == kept.picture()) << player::LookName(look) << " row " << row;
    }
  }
}

TEST(Looks, NamesAndTheOrderLCyclesThem) {
  EXPECT_EQ(player::kDefaultLook, Look::kSharp);
  Look look = Look::kPixel;
  std::vector<std::string> seen;
  // Four steps for three looks, so the last one shows the cycle returning to its start.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(player::LookName(look));
    EXPECT_EQ(player::ParseLook(seen.back()), look);
    look = player::NextLook(look);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"pixel", "sharp", "crt", "pixel"}));
  EXPECT_EQ(player::LookLine(Look::kCrt), "look: crt");
  // Names must match exactly: capitals and a trailing blank are refused, as is the empty text.
  for (const char* bad : {"", "CRT", "sharp ", "blur"}) EXPECT_FALSE(player::ParseLook(bad)) << bad;
}

}  // namespace
