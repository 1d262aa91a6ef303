#include <gtest/gtest.h>

#include "player/line_gain.h"

TEST(LineGain, LinearBelowTheKneeAndBoundedAbove) {
  const player::LineGain unity(0.0);
  EXPECT_EQ(unity.ApplyOne(1000), 1000);
  EXPECT_EQ(unity.ApplyOne(-20000), -20000);
  const player::LineGain plus6(6.0206);  // twice the amplitude
  EXPECT_EQ(plus6.ApplyOne(5000), 10000);
  EXPECT_EQ(plus6.ApplyOne(-5000), -10000);
  // Far beyond full scale the output approaches but never wraps past it.
  EXPECT_GT(plus6.ApplyOne(32767), 32000);
  EXPECT_LE(plus6.ApplyOne(32767), 32767);
  EXPECT_LT(plus6.ApplyOne(-32768), -32000);
  // Monotonic through the knee.
  int16_t last = plus6.ApplyOne(12000);
  for (int s = 12001; s < 32767; s += 97) {
    const int16_t y = plus6.ApplyOne(static_cast<int16_t>(s));
    EXPECT_GE(y, last) << s;
    last = y;
  }
}
