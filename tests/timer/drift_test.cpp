// Ten minutes of the show's timer load: slot 0, the retrace-locked frame
// slot and a player-like slot of 23863 counts (tempo 125). Neither clock may
// drift against the PIT, whatever the frame slot does, and the flash stays
// locked to the retrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "machine/profile.h"
#include "platform/pc.h"
#include "support/fake_retrace.h"
#include "timer/frame_slot.h"
#include "support/instrument_records.h"
#include "timer/service_rig.h"

namespace {

using machine::PitCountsToUnits;
using machine::Time;
using test::Counts;

constexpr uint32_t kPlayerPeriod = 2982950 / 125;
constexpr uint16_t kEmptyPort = 0x300;

test::InstrumentsOnly* g_drift_module = nullptr;
uint32_t g_player_ticks = 0;

// A player tick: card programming takes a few dozen ISA accesses, and now
// and then a note starts.
void DriftPlayerTick() {
  test::g_served.push_back({2, test::Now()});
  for (int i = 0; i < 40 + static_cast<int>(g_player_ticks % 7) * 10; ++i) OutPortB(kEmptyPort, 0);
  if (++g_player_ticks % 6 == 0) g_drift_module->NoteOnVolume(static_cast<uint16_t>(1 + g_player_ticks % 4)) = 48;
}

class NoDrift : public testing::TestWithParam<const char*> {};

TEST_P(NoDrift, TenMinutesOfFrameSlotAndPlayerSlotWithTheBiosClock) {
  machine::Machine pc(*machine::FindMachineProfile(GetParam()));
  test::FakeRetrace beam(pc);
  test::InstrumentsOnly module(4);
  g_drift_module = &module;
  g_player_ticks = 0;

  test::InstallOverRecordingClock(pc);
  const uint8_t frame_slot = FindFreeTimerSlot();
  SetTimerSlot(frame_slot, kImmediate, FrameSlotPeriod(), &FrameSlotHandler);
  const uint8_t player_slot = FindFreeTimerSlot();
  SetTimerSlot(player_slot, kDeferred, kPlayerPeriod, &DriftPlayerTick);
  ASSERT_EQ(frame_slot, 1);
  ASSERT_EQ(player_slot, 2);

  // The foreground: delays and retrace polls, as the parts spend their time.
  const Time end = machine::SecondsToUnits(600.0);
  while (pc.now() < end) {
    DelayMs(3);
    for (int i = 0; i < 50; ++i) InPortB(0x3DA);
  }

  // From the first whole tick after the start-up (the installation's
  // double service of slot 0 and the frame measurement come before it). The
  // reprogramming loses no count, so over ten minutes both clocks keep the
  // PIT's time to a tenth of a count per period (1.5 parts per million of
  // a BIOS tick); a count lost every few hundred interrupts would show.
  const std::vector<Time> ticks = test::TimesOf(0);
  ASSERT_GT(ticks.size(), 10000u);
  const Time t0 = ticks[3];
  const auto counted_ticks = static_cast<double>(ticks.size() - 4);
  const double tick_counts = Counts(ticks.back() - t0) / counted_ticks;
  EXPECT_NEAR(std::floor(Counts(pc.now() - t0) / 65536.0), counted_ticks, 1.0);
  EXPECT_NEAR(tick_counts, 65536.0, 0.1);
  EXPECT_EQ(pc.bios().ticks(), ticks.size());

  const std::vector<Time> player = test::TimesOf(2);
  ASSERT_GT(player.size(), 29000u);
  const Time p0 = player[1];  // the first is served at the floor after the arming
  const auto counted_player = static_cast<double>(player.size() - 2);
  const double player_counts = Counts(player.back() - p0) / counted_player;
  EXPECT_NEAR(std::floor(Counts(pc.now() - p0) / kPlayerPeriod), counted_player, 1.0);
  EXPECT_NEAR(player_counts, kPlayerPeriod, 0.1);

  // The flash: one colour-0 write a frame, each within 100 us of the start
  // of its retrace.
  std::vector<Time> flashes;
  for (const test::FakeRetrace::Write& w : beam.writes) {
    if (w.port == test::FakeRetrace::kDacWriteIndex && w.value == 0) flashes.push_back(w.when);
  }
  ASSERT_GT(flashes.size(), 1000u);
  size_t within = 0;
  double worst_us = 0;
  for (Time t : flashes) {
    const double us = machine::UnitsToSeconds(t - beam.LatestRetraceStart(t)) * 1e6;
    within += us <= 100.0;
    worst_us = std::max(worst_us, us);
  }
  const uint64_t frames = beam.FrameAt(flashes.back()) - beam.FrameAt(flashes.front()) + 1;
  EXPECT_GE(static_cast<double>(flashes.size()), 0.99 * static_cast<double>(frames));
  EXPECT_LE(flashes.size(), frames);
  EXPECT_GE(static_cast<double>(within), 0.99 * static_cast<double>(flashes.size()));
  std::printf("%s: counts per tick %.4f, per player tick %.4f; %zu flashes in %llu frames, %zu within 100 us, "
              "worst %.1f us; busy retries %llu\n",
              GetParam(), tick_counts, player_counts, flashes.size(), static_cast<unsigned long long>(frames), within,
              worst_us, static_cast<unsigned long long>(TimerService.Stats.BusyRetries));
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, NoDrift, testing::Values("386", "486", "pentium"),
                         [](const testing::TestParamInfo<const char*>& machine_name) { return std::string(machine_name.param); });

}  // namespace
