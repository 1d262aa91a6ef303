// Every part timed by the BIOS tick count lasts as many ticks, and draws as
// many frames, whatever the time of day: started just before the low word
// of the count wraps (once an hour) or just before the BIOS resets the
// count at midnight, it runs as it does at any other time.
#include <gtest/gtest.h>

#include <string>

#include "machine/bios.h"
#include "parts/dot_grid_parts.h"
#include "parts/fire_part.h"
#include "parts/formula_parts.h"
#include "parts/part_ticks.h"
#include "parts/text_parts.h"
#include "parts_machine.h"
#include "platform/marker.h"

namespace {

uint32_t ticks_seen = 0;

void CountingTick() {
  ++ticks_seen;
  machine::Bios::TimerInterrupt();
}

struct Length {
  uint32_t ticks;
  uint64_t frames;
};

// The part run from a tick count of `start`: the ticks that passed and the
// frames it marked.
Length RunFrom(void (*part)(), uint32_t start) {
  test::PartsMachine m;
  m.SetTicks(start);
  m.pc.SetVector(8, &CountingTick);
  ticks_seen = 0;
  MarkPartStart("part");
  part();
  MarkPartEnd();
  return {ticks_seen, m.pc.markers().stretches().back().frames};
}

struct TimedPart {
  const char* name;
  void (*part)();
  uint32_t ticks;  // the ticks of a run at an ordinary time
};

class PartTicksTest : public ::testing::TestWithParam<TimedPart> {};

TEST_P(PartTicksTest, SameLengthAcrossTheHourAndMidnight) {
  const TimedPart& p = GetParam();
  const Length normal = RunFrom(p.part, 1000);
  EXPECT_EQ(normal.ticks, p.ticks);
  const uint32_t half = p.ticks / 2;
  // Low word 0xFFFF to 0 half-way through; the count 0x1800AF to 0.
  for (const uint32_t start : {0x10000u - half, 0x30000u - 3, 0x30000u - 1, machine::bda::kTicksPerDay - half,
                               machine::bda::kTicksPerDay - 1}) {
    const Length l = RunFrom(p.part, start);
    EXPECT_EQ(l.ticks, normal.ticks) << p.name << " from tick " << start;
    EXPECT_EQ(l.frames, normal.frames) << p.name << " from tick " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartTicksTest,
    ::testing::Values(TimedPart{"Credits", &CreditsPart, 73}, TimedPart{"Noise", &NoisePart, 51},
                      TimedPart{"Columns", &ColumnsPart, 51}, TimedPart{"DotWarp", &DotWarpPart, 101},
                      TimedPart{"BitPattern", &BitPatternPart, 100},
                      TimedPart{"ScaledHyperbola", &ScaledHyperbolaPart, 51}, TimedPart{"Slant", &SlantPart, 51},
                      TimedPart{"NoiseZoom", &NoiseZoomPart, 51}, TimedPart{"Plaid", &PlaidPart, 51},
                      TimedPart{"BlockWave", &BlockWavePart, 51}, TimedPart{"Hyperbola", &HyperbolaPart, 51},
                      TimedPart{"RollingBars", &RollingBarsPart, 51}, TimedPart{"Greetings", &GreetingsPart, 389},
                      TimedPart{"Fire", &FirePart, 381}),
    [](const auto& p) { return std::string(p.param.name); });

// The clock itself, reading by reading: the hourly wrap and the midnight
// reset add the ticks that passed, one reading or several ticks apart.
TEST(PartTicks, CountsAcrossTheWrapAndTheReset) {
  test::PartsMachine m;
  m.SetTicks(0xFFFE);
  PartTicks t = StartPartTicks();
  m.SetTicks(0x10001);
  EXPECT_EQ(TicksSince(t), 3);
  m.SetTicks(machine::bda::kTicksPerDay - 2);
  t = StartPartTicks();
  m.SetTicks(machine::bda::kTicksPerDay - 1);
  EXPECT_EQ(TicksSince(t), 1);
  m.SetTicks(0);  // the reset: one tick on
  EXPECT_EQ(TicksSince(t), 2);
  m.SetTicks(5);
  EXPECT_EQ(TicksSince(t), 7);
  m.SetTicks(machine::bda::kTicksPerDay - 3);
  t = StartPartTicks();
  m.SetTicks(2);  // two ticks to the reset and two after it, unseen
  EXPECT_EQ(TicksSince(t), 5);
}

}  // namespace
