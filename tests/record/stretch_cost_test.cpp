// The cuts of a recording into stretches by their estimated cost.
#include <gtest/gtest.h>

#include "host/record/stretch_cost.h"

namespace {

using machine::SecondsToUnits;

machine::MarkedStretch Part(const char* name, double start, double end) {
  return {name, SecondsToUnits(start), SecondsToUnits(end), true, 0};
}

double Seconds(machine::Time t) { return machine::UnitsToSeconds(t); }

TEST(StretchCost, CutsShareTheCostNotTheTime) {
  // 10 s of a cheap part, then 2 s of noise that costs about as much.
  const double cheap = host::EncodingCostPerSecond("GreetingsPart");
  const double noise = host::EncodingCostPerSecond("NoisePart");
  ASSERT_GT(noise, 10 * cheap);
  const std::vector<machine::MarkedStretch> parts = {Part("GreetingsPart", 0, 10), Part("NoisePart", 10, 12)};
  const std::vector<machine::Time> cuts = host::CostCuts(parts, 0, SecondsToUnits(12), {1, 1});
  ASSERT_EQ(cuts.size(), 1u);
  // Half the cost: 10 s of greetings and some noise, or less of the greetings.
  const double half = (10 * cheap + 2 * noise) / 2;
  const double expected = half <= 10 * cheap ? half / cheap : 10 + (half - 10 * cheap) / noise;
  EXPECT_NEAR(Seconds(cuts[0]), expected, 1e-6);
}

TEST(StretchCost, TimeOutsideTheMarkedPartsAndUnknownPartsCostTheMean) {
  // An unknown part and the time around it: equal costs are equal lengths.
  const std::vector<machine::MarkedStretch> parts = {Part("NoSuchPart", 3, 6)};
  const std::vector<machine::Time> cuts = host::CostCuts(parts, SecondsToUnits(1), SecondsToUnits(9), {1, 1, 1, 1});
  ASSERT_EQ(cuts.size(), 3u);
  for (size_t i = 0; i < cuts.size(); ++i) EXPECT_NEAR(Seconds(cuts[i]), 1 + 2.0 * static_cast<double>(i + 1), 1e-6) << i;
}

TEST(StretchCost, SharesFallToAnEighthOfTheFirstAndTheCutsFollowThem) {
  const std::vector<double> shares = host::FallingShares(5);
  EXPECT_EQ(shares, (std::vector<double>{2, 1.5625, 1.125, 0.6875, 0.25}));
  EXPECT_EQ(host::FallingShares(1), std::vector<double>{1});
  // One part, so cost is time: 5.625 s in those shares.
  const std::vector<machine::MarkedStretch> parts = {Part("TitlePart", 0, 5.625)};
  const std::vector<machine::Time> cuts = host::CostCuts(parts, 0, SecondsToUnits(5.625), shares);
  ASSERT_EQ(cuts.size(), 4u);
  const double expected[] = {2, 3.5625, 4.6875, 5.375};
  for (size_t i = 0; i < cuts.size(); ++i) EXPECT_NEAR(Seconds(cuts[i]), expected[i], 1e-6) << i;
}

TEST(StretchCost, CutsStayInsideTheRecordingAndIncrease) {
  // A recording from the middle of a part to before its end, cut in many.
  const std::vector<machine::MarkedStretch> parts = {Part("CaptionPart", 0, 8), Part("NoisePart", 8, 11),
                                                    Part("CrossPart", 11, 40)};
  const machine::Time from = SecondsToUnits(9.5), to = SecondsToUnits(20);
  const std::vector<machine::Time> cuts = host::CostCuts(parts, from, to, host::FallingShares(12));
  ASSERT_EQ(cuts.size(), 11u);
  EXPECT_GT(cuts.front(), from);
  EXPECT_LT(cuts.back(), to);
  for (size_t i = 1; i < cuts.size(); ++i) EXPECT_GT(cuts[i], cuts[i - 1]) << i;
  // Nothing to cut: one stretch.
  EXPECT_TRUE(host::CostCuts(parts, from, to, {1}).empty());
  EXPECT_TRUE(host::CostCuts(parts, to, to, {1, 1, 1, 1}).empty());
}

}  // namespace
