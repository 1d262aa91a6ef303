// The run report lists the parts the program marked.
#include <gtest/gtest.h>

#include "host/run/report.h"
#include "machine/machine.h"

namespace {

// Drives a bare machine's markers by hand, with no program run, and checks the report built from
// them: a part ends where the next begins, or with the run if none follows.
TEST(Report, PartsListInShowSeconds) {
  machine::Machine pc;
  pc.markers().Begin("CaptionPart", 0);
  // Counts towards the part open now, CaptionPart.
  pc.markers().CountFrame();
  pc.markers().Begin("TitlePart", machine::SecondsToUnits(2.0));
  pc.BusyWaitUntil(machine::SecondsToUnits(3.0));  // cut short: ends with the run
  const nlohmann::json r = host::BuildReport(pc, host::RunFacts{});
  ASSERT_EQ(r["parts"].size(), 2u);
  EXPECT_EQ(r["parts"][0]["name"], "CaptionPart");
  EXPECT_DOUBLE_EQ(r["parts"][0]["start"].get<double>(), 0.0);
  EXPECT_NEAR(r["parts"][0]["end"].get<double>(), 2.0, 1e-6);
  EXPECT_EQ(r["parts"][0]["frames"], 1);
  EXPECT_EQ(r["parts"][0]["complete"], true);
  EXPECT_NEAR(r["parts"][1]["end"].get<double>(), 3.0, 1e-6);
  EXPECT_EQ(r["parts"][1]["complete"], false);
}

}  // namespace
