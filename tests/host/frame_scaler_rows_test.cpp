// The scaler converts only the rows that changed since the last picture,
// and says when nothing did; what it puts out is the same as a fresh
// scaler's for the same picture.
#include <gtest/gtest.h>

#include <vector>

#include "host/record/frame_scaler.h"

namespace {

std::vector<uint32_t> Picture(int width, int height, uint32_t seed) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint32_t>((i / 7 + seed) * 0x010305) & 0xFFFFFF;
  return p;
}

TEST(FrameScalerRows, ChangedRowsOnlyAndTheSameOutputAsAFreshScaler) {
  host::FrameScaler kept(1440, 1080);
  std::vector<uint32_t> pic = Picture(320, 200, 1);
  EXPECT_TRUE(kept.Scale(pic.data(), 320, 200, 320));
  EXPECT_FALSE(kept.Scale(pic.data(), 320, 200, 320)) << "the same picture again";

  struct Change {
    int row, first, count;
  };
  for (const Change c : {Change{0, 0, 1}, Change{199, 319, 1}, Change{57, 10, 300}, Change{120, 0, 320 * 30}}) {
    for (int i = 0; i < c.count; ++i) pic[static_cast<size_t>(c.row) * 320 + c.first + i] ^= 0x00FF00;
    EXPECT_TRUE(kept.Scale(pic.data(), 320, 200, 320)) << "row " << c.row;
    host::FrameScaler fresh(1440, 1080);
    fresh.Scale(pic.data(), 320, 200, 320);
    EXPECT_TRUE(kept.output() == fresh.output()) << "row " << c.row;
  }
  // Another size maps afresh; and back again.
  const std::vector<uint32_t> text = Picture(720, 400, 3);
  EXPECT_TRUE(kept.Scale(text.data(), 720, 400, 720));
  EXPECT_TRUE(kept.Scale(pic.data(), 320, 200, 320));
  host::FrameScaler fresh(1440, 1080);
  fresh.Scale(pic.data(), 320, 200, 320);
  EXPECT_TRUE(kept.output() == fresh.output());
}

}  // namespace
