// Page Up and Page Down on the outline of a show's parts.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "player/show_outline.h"

namespace {

TEST(ShowOutline, PageUpAndPageDownTargets) {
  player::ShowOutline o;
  o.parts = {{"A", 0.3}, {"B", 8.2}, {"C", 15.7}};
  o.end_seconds = 20.0;
  struct Case {
    double now;
    double previous;
    std::optional<double> next;
  };
  for (const Case& c : std::vector<Case>{
           {0.0, 0.0, 0.3},     // before the first part
           {5.0, 0.3, 8.2},     // inside A for long: A's start again
           {8.2, 0.3, 15.7},    // just landed on B: back to A
           {9.0, 0.3, 15.7},    // within 2 s of B's start: A
           {12.0, 8.2, 15.7},   // deep in B: B's start
           {17.0, 8.2, 20.0},   // in the last part: next is the end
           {20.0, 15.7, std::nullopt},
       }) {
    EXPECT_DOUBLE_EQ(o.PreviousStart(c.now), c.previous) << c.now;
    EXPECT_EQ(o.NextStart(c.now), c.next) << c.now;
  }
}

}  // namespace
