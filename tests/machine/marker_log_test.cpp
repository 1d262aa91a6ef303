// The debug marker log: stretches with their times and frame counts,
// counts and states.
#include <gtest/gtest.h>

#include "machine/marker_log.h"

namespace {

// Feeds a marker log hand-picked times and checks what it keeps. One stretch is open at a time:
// beginning another closes it at the new start time, and a counted frame goes to the open stretch
// alone. Counts are held per tag and index, while a state is held per tag and the latest value
// wins.
TEST(MarkerLog, StretchesKeepTheirTimesAndFrames) {
  machine::MarkerLog log;
  log.CountFrame();  // outside a stretch: not counted anywhere
  EXPECT_EQ(log.current(), nullptr);
  log.Begin("A", 10);
  log.CountFrame();
  log.CountFrame();
  ASSERT_NE(log.current(), nullptr);
  EXPECT_EQ(log.current()->name, "A");
  log.Begin("B", 25);  // ends A first
  log.CountFrame();
  log.End(40);
  log.End(50);  // nothing open: no change
  ASSERT_EQ(log.stretches().size(), 2u);
  const machine::MarkedStretch& a = log.stretches()[0];
  const machine::MarkedStretch& b = log.stretches()[1];
  EXPECT_EQ(a.start, 10u);
  EXPECT_EQ(a.end, 25u);
  EXPECT_EQ(a.frames, 2u);
  EXPECT_TRUE(a.ended);
  EXPECT_EQ(b.end, 40u);
  EXPECT_EQ(b.frames, 1u);
  EXPECT_EQ(log.current(), nullptr);
}

TEST(MarkerLog, CountsPerTagAndIndexAndTheLatestState) {
  machine::MarkerLog log;
  EXPECT_EQ(log.count(7), 0u);
  EXPECT_EQ(log.state(7), 0u) << "a state never set reads 0";
  log.Count(7, 0);
  log.Count(7, 0);
  log.Count(7, 3);
  log.Count(8, 0);
  // Without an index the count is that of index 0, not a sum over the tag: the store at index 3
  // leaves this at 2.
  EXPECT_EQ(log.count(7), 2u);
  EXPECT_EQ(log.count(7, 3), 1u);
  EXPECT_EQ(log.count(7, 1), 0u);
  EXPECT_EQ(log.count(8), 1u);
  log.SetState(7, 5);
  log.SetState(7, 0xFFFF);
  log.SetState(9, 1);
  EXPECT_EQ(log.state(7), 0xFFFFu);
  EXPECT_EQ(log.state(9), 1u);
  EXPECT_EQ(log.count(9), 0u) << "states and counts are kept apart";
  log.SetState(9, 0);
  EXPECT_EQ(log.state(9), 0u);
}

}  // namespace
