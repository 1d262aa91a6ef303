// The report's timer probe against the beam's own timing: the retrace start
// it sees and the tick rate it measures.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/exit_chain.h"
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
  EXPECT_NEAR(*probe.BiosTickHz(), 1193182.0 / 65536.0, 0.0005);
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
}

}  // namespace
