// The picture's width follows the beam: a horizontal display end past the
// horizontal total shows no more characters than the line holds. Found by
// the port fuzzer, where such a setting composed up to 2304 dots a line at
// the highest line rate and made a few milliseconds of show cost seconds.
#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

struct WidthCase {
  uint8_t horizontal_total;
  uint8_t display_end;
  int columns;
};

class LayoutWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(LayoutWidth, ColumnsAreTheSmallerOfDisplayEndAndTotal) {
  const WidthCase c = GetParam();
  machine::Machine pc;
  pc.vga().SetMode(0x03, true);
  pc.Out8(0x3D4, 0x11);
  pc.Out8(0x3D5, static_cast<uint8_t>(pc.In8(0x3D5) & 0x7F));  // registers 0-7 writable
  pc.Out8(0x3D4, 0x00);
  pc.Out8(0x3D5, c.horizontal_total);
  pc.Out8(0x3D4, 0x01);
  pc.Out8(0x3D5, c.display_end);
  const machine::Frame f = pc.vga().ComposeNow();
  EXPECT_EQ(f.width, c.columns * 9);
  EXPECT_EQ(f.pixels.size(), static_cast<size_t>(f.width) * f.height);
  EXPECT_EQ(pc.vga().beam().timing().display_dots, static_cast<uint32_t>(c.columns * 9));
}

INSTANTIATE_TEST_SUITE_P(Vga, LayoutWidth,
                         ::testing::Values(WidthCase{0x5F, 0x4F, 80},   // mode 3 as set
                                           WidthCase{0x5F, 0xFF, 100},  // display end past the total
                                           WidthCase{0x00, 0xFF, 5},    // the shortest line
                                           WidthCase{0x4B, 0x4F, 80},    // the end one short of the total
                                           WidthCase{0x4A, 0x4F, 79}),  // the total one short of the end
                         [](const auto& p) {
                           return "total_" + std::to_string(p.param.horizontal_total) + "_end_" +
                                  std::to_string(p.param.display_end);
                         });

}  // namespace
