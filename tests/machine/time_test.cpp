// Seconds into virtual time: no overflow at either end.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/time.h"

TEST(Time, SecondsToUnitsSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(machine::SecondsToUnits(1.0), machine::kUnitsPerSecond);
  EXPECT_EQ(machine::SecondsToUnits(-5.0), 0u);
  EXPECT_EQ(machine::SecondsToUnits(std::nan("")), 0u);
  EXPECT_EQ(machine::SecondsToUnits(2e10), machine::kNever);  // past 64 bits of units
  EXPECT_EQ(machine::SecondsToUnits(1e308), machine::kNever);
  EXPECT_LT(machine::SecondsToUnits(1.5e10), machine::kNever);  // just inside
}
