// The link to a moment of the show, and the line that says it was copied.
#include <gtest/gtest.h>

#include "player/moment_link.h"

namespace {

TEST(MomentLink, KeepsTheAddressButItsTimeAndPause) {
  struct Case {
    const char* query;
    double seconds;
    bool paused;
    const char* link;
  };
  const Case cases[] = {
      {"", 62.46, false, "?t=62.5"},
      {"?clock=12:00:00", 62.5, false, "?t=62.5&clock=12:00:00"},
      {"?t=5&clock=12:00:00&paused=1", 62.04, false, "?t=62&clock=12:00:00"},
      {"t=1:02&paused=0", 10.0, true, "?t=10&paused=1"},
      // Encoded words, other names and empty pairs: kept as written, in order.
      {"?args=-ei%20%C3%A4&&machine=386&tt=4", 0.0, false, "?t=0&args=-ei%20%C3%A4&machine=386&tt=4"},
      {"?time=3&t", 119.96, false, "?t=120&time=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(player::MomentQuery(c.query, c.seconds, c.paused), c.link);
  }
  EXPECT_EQ(player::LinkLine("?t=62.5"), "link copied: ?t=62.5");
  EXPECT_EQ(player::LinkLine(""), "no link copied");
}

}  // namespace
