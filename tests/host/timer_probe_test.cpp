// The report's timer probe against the beam's own timing: the retrace start
// it sees and the tick rate it measures.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/exit_chain.h"
#include "frame/marker_tags.h"
#include "platform/marker.h"
#include "host/run/timer_probe.h"
#include "platform/pc.h"
#include "support/fake_retrace.h"
#include "support/instrument_records.h"
#include "timer/frame_slot.h"
#include "timer/timer_service.h"
#include "vga/palette.h"

namespace {

TEST(TimerProbe, MeasuresTheLockAndTheTickRateInVirtualTime) {
  machine::Machine pc;
  test::FakeRetrace beam(pc);
  host::TimerProbe probe(pc);
  pc.SetListener(&probe);
  ResetTimerServiceState();
  test::InstrumentsOnly module(2);
  InstallTimerService();
  SetTimerSlot(FindFreeTimerSlot(), kImmediate, FrameSlotPeriod(), &FrameSlotHandler);
  // The foreground writes colour 0 too; the probe takes only the flash's.
  std::vector<size_t> foreground_writes;
  for (int i = 0; i < 3000; ++i) {
    DelayMs(10);
    if (i % 7 != 0) continue;
    foreground_writes.push_back(beam.writes.size());
    SetDacColour(0, 5, 5, 5);
  }
  UninstallTimerService();
  pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(5.0));  // ticks after it do not count
  pc.SetListener(nullptr);

  std::vector<double> truth;
  for (size_t i = 0; i < beam.writes.size(); ++i) {
    const test::FakeRetrace::Write& w = beam.writes[i];
    if (w.port != 0x3C8 || w.value != 0) continue;
    if (std::find(foreground_writes.begin(), foreground_writes.end(), i) != foreground_writes.end()) continue;
    truth.push_back(machine::UnitsToSeconds(w.when - beam.LatestRetraceStart(w.when)) * 1e6);
  }
  const std::vector<double>& seen = probe.LockErrorsUs();
  ASSERT_GT(seen.size(), 2000u);
  ASSERT_EQ(truth.size(), seen.size()) << "the foreground's writes of colour 0 are left out";
  // The retrace start the probe sees is the handler's first read in it.
  const double poll_us = machine::UnitsToSeconds(pc.profile().video_port) * 1e6;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_LE(seen[i], truth[i] + 1e-9);
    EXPECT_GE(seen[i], truth[i] - poll_us - 1e-9);
  }
  ASSERT_TRUE(probe.BiosTickHz().has_value());
  // Within half a part per million. Fitted from the first whole tick: the
  // installation's two services of slot 0, 350 counts apart, would put the
  // rate 20 ppm high over this half minute. (A tick the frame slot holds
  // up comes late and the next on time, which moves a fit this short by a
  // few tenths of a ppm.)
  EXPECT_NEAR(*probe.BiosTickHz(), 1193182.0 / 65536.0, 1e-5);
  EXPECT_EQ(probe.FramesWithoutFlash(), 0u);

  const nlohmann::json report = host::TimerReport(pc.markers(), &probe);
  ASSERT_EQ(report["interrupts"].size(), 16u);
  EXPECT_EQ(report["interrupts"][1], TimerService.Stats.Interrupts[1]);
  EXPECT_GT(report["interrupts"][1].get<uint64_t>(), 2000u);
  EXPECT_EQ(report["flashes"], probe.Flashes());
  EXPECT_LE(report["lock_error_us"]["p99"].get<double>(), report["lock_error_us"]["max"].get<double>());
  EXPECT_LT(report["lock_error_us"]["max"].get<double>(), 100.0);
  EXPECT_EQ(report["busy_retries"], 0);
}

void PlayerLikeTick() {}

// The player's slot as the player marks it, at one period and then at
// another it writes into the slot in place.
TEST(TimerProbe, MeasuresThePlayersTickAtEachPeriodItSets) {
  machine::Machine pc;
  host::TimerProbe probe(pc);
  pc.SetListener(&probe);
  ResetTimerServiceState();
  InstallTimerService();
  const uint8_t slot = FindFreeTimerSlot();
  const auto set_period = [slot](uint32_t period) {
    TimerService.SlotTable[slot].Period = period;
    MarkState(kPlayerPeriodMarker, static_cast<uint16_t>(period));
    MarkState(kPlayerPeriodHighMarker, static_cast<uint16_t>(period >> 16));
  };
  SetTimerSlot(slot, kDeferred, 23863, &PlayerLikeTick);
  set_period(23863);
  MarkState(kPlayerSlotMarker, slot);
  pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(20.0));
  set_period(70000);  // past 16 bits
  pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(20.0));
  UninstallTimerService();
  pc.SetListener(nullptr);

  const std::vector<host::TimerProbe::PlayerTickPeriod> periods = probe.PlayerTickPeriods();
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_EQ(periods[0].programmed_counts, 23863u);
  EXPECT_NEAR(periods[0].measured_counts, 23863.0, 0.001);
  EXPECT_GT(periods[0].intervals, 900u);
  EXPECT_EQ(periods[1].programmed_counts, 70000u);
  EXPECT_NEAR(periods[1].measured_counts, 70000.0, 0.001);
  EXPECT_GT(periods[1].intervals, 300u);
  const nlohmann::json report = host::TimerReport(pc.markers(), &probe);
  ASSERT_EQ(report["player_tick"].size(), 2u);
  EXPECT_EQ(report["player_tick"][1]["programmed_counts"], 70000);
  EXPECT_EQ(report["player_tick"][1]["intervals"], periods[1].intervals);
}

TEST(TimerProbe, ReportsNullsWhenTheServiceNeverRan) {
  machine::Machine pc;
  ResetTimerServiceState();
  host::TimerProbe probe(pc);
  pc.SetListener(&probe);
  pc.BusyWaitUntil(machine::SecondsToUnits(3.0));
  pc.SetListener(nullptr);
  const nlohmann::json report = host::TimerReport(pc.markers(), &probe);
  EXPECT_TRUE(report["bios_tick_hz"].is_null()) << "BIOS ticks without the service are not its rate";
  EXPECT_TRUE(report["lock_error_us"]["mean"].is_null());
  EXPECT_EQ(report["interrupts"][0], 0);
  EXPECT_TRUE(report["player_tick"].empty());
}

}  // namespace
