// The timer slot service on the emulated PIT and PIC: the one-shot
// scheduling, the 350-count floor, ties, long periods, the Busy retry and the
// slot table operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/port_recorder.h"
#include "timer/service_rig.h"
#include "timer/slot_interrupt.h"

namespace {

using machine::PitCountsToUnits;
using machine::Time;
using test::Counts;
using test::g_served;
using test::RecordSlot;
using test::RunFor;
using test::TimesOf;

std::vector<double> IntervalsInCounts(const std::vector<Time>& times) {
  std::vector<double> gaps;
  for (size_t i = 1; i < times.size(); ++i) gaps.push_back(Counts(times[i] - times[i - 1]));
  return gaps;
}

// How late each service came against the grid of `period` counts through
// the earliest of them.
std::vector<double> LatenessOnGrid(const std::vector<Time>& times, double period) {
  std::vector<double> offsets;
  for (size_t k = 0; k < times.size(); ++k) offsets.push_back(Counts(times[k]) - period * static_cast<double>(k));
  const double anchor = *std::min_element(offsets.begin(), offsets.end());
  for (double& o : offsets) o -= anchor;
  return offsets;
}

TEST(TimerService, OnlySlotZeroChainsTheBiosEvery65536Counts) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  RunFor(pc, machine::SecondsToUnits(100.0));
  const std::vector<Time> ticks = TimesOf(0);
  ASSERT_GT(ticks.size(), 1800u);
  // The installation's first interrupt and the one 350 counts after it both
  // serve slot 0 (its Count 0 says "due at once"); from then on the grid.
  const std::vector<Time> steady(ticks.begin() + 2, ticks.end());
  for (double gap : IntervalsInCounts(steady)) EXPECT_NEAR(gap, 65536, 1.5);
  const double hz = static_cast<double>(steady.size() - 1) / machine::UnitsToSeconds(steady.back() - steady.front());
  EXPECT_NEAR(hz, 18.2065, 0.0002);
  EXPECT_EQ(pc.bios().ticks(), ticks.size());
  EXPECT_EQ(TimerService.Stats.Interrupts[0], ticks.size());
}

// Interrupts taken as they come due (slot 0 and a player-like Deferred
// slot, both scheduling first thing) lose nothing to reprogramming on any
// machine, whatever its port timing: both clocks keep the PIT's time to a
// hundredth of a count per period, over ten minutes.
TEST(TimerService, OnTimeInterruptsLoseNoTimeToReprogrammingOnEveryMachine) {
  constexpr uint32_t kPlayerCounts = 23863;  // the player's period in PIT counts
  for (const char* name : {"386", "486", "pentium"}) {
    machine::Machine pc(*machine::FindMachineProfile(name));
    test::InstallOverRecordingClock(pc);
    SetTimerSlot(2, kDeferred, kPlayerCounts, &RecordSlot<2>);
    RunFor(pc, machine::SecondsToUnits(600.0));
    const std::vector<Time> ticks = TimesOf(0);
    const std::vector<Time> player = TimesOf(2);
    ASSERT_GT(ticks.size(), 10000u) << name;
    ASSERT_GT(player.size(), 29000u) << name;
    // From past the installation's double service of slot 0 and the arming.
    const double tick = Counts(ticks.back() - ticks[3]) / static_cast<double>(ticks.size() - 4);
    const double step = Counts(player.back() - player[1]) / static_cast<double>(player.size() - 2);
    EXPECT_NEAR(tick, 65536.0, 0.01) << name;
    EXPECT_NEAR(step, kPlayerCounts, 0.01) << name;
  }
}

TEST(TimerService, FirstInterruptAfterInstallationProgramsTheFloor) {
  machine::Machine pc;
  test::PortRecorder rec(pc);
  test::InstallOverRecordingClock(pc);
  RunFor(pc, PitCountsToUnits(70000));  // the BIOS-rate period ends, then 350 more
  ASSERT_GE(rec.interrupts.size(), 2u);
  const Time first = rec.interrupts[0].when;
  const Time second = rec.interrupts[1].when;
  std::vector<uint16_t> counts_written;
  for (size_t i = 0; i + 1 < rec.accesses.size(); ++i) {
    const test::PortAccess& a = rec.accesses[i];
    const test::PortAccess& b = rec.accesses[i + 1];
    if (a.write && b.write && a.port == 0x40 && b.port == 0x40 && a.when > first && b.when < second) {
      counts_written.push_back(static_cast<uint16_t>(a.value | b.value << 8));
    }
  }
  EXPECT_EQ(counts_written, std::vector<uint16_t>{350});
  EXPECT_NEAR(Counts(second - first), 350, 12);
  RunFor(pc, PitCountsToUnits(70000));
  const std::vector<Time> ticks = TimesOf(0);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_NEAR(Counts(ticks[2] - first), 65536, 12) << "slot 0 next due 65536 counts after the first interrupt";
}

TEST(TimerService, NewSlotIsServedAbout350CountsAfterTheNextInterrupt) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  RunFor(pc, machine::SecondsToUnits(0.5));
  RunFor(pc, PitCountsToUnits(20000));  // somewhere between two ticks
  const Time armed = pc.now();
  SetTimerSlot(3, kDeferred, 10000, &RecordSlot<3>);
  RunFor(pc, PitCountsToUnits(200000));
  const std::vector<Time> tick_after = TimesOf(0, armed);
  const std::vector<Time> served = TimesOf(3);
  ASSERT_FALSE(tick_after.empty());
  ASSERT_GT(served.size(), 10u);
  EXPECT_NEAR(Counts(served[0] - tick_after[0]), 350, 12);
  // It keeps the grid of the moment it was due, not of its late first service.
  const std::vector<Time> on_grid(served.begin() + 1, served.end());
  for (double late : LatenessOnGrid(on_grid, 10000)) EXPECT_LE(late, 4);
  EXPECT_NEAR(Counts(served[1] - tick_after[0]), 10000, 12);
}

TEST(TimerService, TiesGoToTheLowerSlotAndTheOtherFollows350CountsLater) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  RunFor(pc, machine::SecondsToUnits(0.5));
  SetTimerSlot(5, kDeferred, 30000, &RecordSlot<5>);
  SetTimerSlot(2, kDeferred, 30000, &RecordSlot<2>);
  RunFor(pc, PitCountsToUnits(100000));
  const std::vector<Time> two = TimesOf(2);
  const std::vector<Time> five = TimesOf(5);
  ASSERT_GE(two.size(), 2u);
  ASSERT_GE(five.size(), 2u);
  EXPECT_LT(two[0], five[0]);
  EXPECT_NEAR(Counts(five[0] - two[0]), 350, 12);
  EXPECT_NEAR(Counts(five[1] - two[1]), 350, 12) << "both keep their own grid";
}

TEST(TimerService, PeriodLongerThanATickIsServedOnTimeWithSlotZeroBetween) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  RunFor(pc, machine::SecondsToUnits(0.5));
  SetTimerSlot(1, kDeferred, 100000, &RecordSlot<1>);
  RunFor(pc, machine::SecondsToUnits(20.0));
  std::vector<Time> served = TimesOf(1);
  ASSERT_GT(served.size(), 200u);
  served.erase(served.begin());  // the first comes at the floor after the next tick
  // On its grid, late only where slot 0 was due just before it (the floor).
  for (double late : LatenessOnGrid(served, 100000)) EXPECT_LE(late, 360);
  const double mean_period = Counts(served.back() - served.front()) / static_cast<double>(served.size() - 1);
  EXPECT_NEAR(mean_period, 100000, 1.0);
  size_t ticks_between = 0;
  for (Time t : TimesOf(0)) ticks_between += t > served[10] && t < served[11];
  EXPECT_GE(ticks_between, 1u);
  EXPECT_LE(ticks_between, 2u);
}

// A Deferred handler three and a half times longer than its period.
int g_depth = 0;
int g_max_depth = 0;
void LongHandler() {
  ++g_depth;
  g_max_depth = std::max(g_max_depth, g_depth);
  g_served.push_back({1, test::Now()});
  RunFor(machine::Machine::Current(), PitCountsToUnits(7000));
  --g_depth;
}

TEST(TimerService, OverrunningDeferredHandlerIsRetriedEvery350CountsAndNeverReentered) {
  machine::Machine pc;
  test::PortRecorder rec(pc);
  test::InstallOverRecordingClock(pc);
  g_depth = g_max_depth = 0;
  SetTimerSlot(1, kDeferred, 2000, &LongHandler);
  RunFor(pc, machine::SecondsToUnits(0.5));
  const std::vector<Time> served = TimesOf(1);
  ASSERT_GT(served.size(), 20u);
  EXPECT_EQ(g_max_depth, 1);
  EXPECT_GT(TimerService.Stats.BusyRetries, 20u * 15);
  // Inside one service: the interrupts come every 350 counts (and a few for
  // the retry itself), each finding the slot busy.
  std::vector<Time> inside;
  for (const auto& irq : rec.interrupts) {
    if (irq.when > served[5] && irq.when < served[5] + PitCountsToUnits(7000)) inside.push_back(irq.when);
  }
  ASSERT_GE(inside.size(), 15u);
  for (double gap : IntervalsInCounts(inside)) EXPECT_NEAR(gap, 355, 6);
}

// What the Immediate slot's scheduling will see: the table as its handler
// leaves it, and the slot each rule would choose.
struct ImmediateChoice {
  size_t served_index;
  int with_rule;
  int without_rule;
};
std::vector<ImmediateChoice> g_choices;

int EarliestSlot(bool pass_over_a_period) {
  int best = 0;
  for (int i = 1; i <= TimerService.HighestSlot; ++i) {
    const TimerSlot& s = TimerService.SlotTable[i];
    if (s.Period == 0 || s.Count >= TimerService.SlotTable[best].Count) continue;
    if (pass_over_a_period && s.Count <= -static_cast<int64_t>(s.Period)) continue;
    best = i;
  }
  return best;
}

void LongImmediateHandler() {
  g_served.push_back({1, test::Now()});
  machine::Machine::Current().BusyWaitUntil(test::Now() + PitCountsToUnits(1500));
  g_choices.push_back({g_served.size() - 1, EarliestSlot(true), EarliestSlot(false)});
}

TEST(TimerService, ImmediateSchedulingPassesOverASlotAWholePeriodOverdue) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  g_choices.clear();
  // Slot 1 holds the interrupt for 1500 counts; slot 2, due every 400,
  // falls more than a period behind and catches up at the floor's pace.
  SetTimerSlot(2, kDeferred, 400, &RecordSlot<2>);
  SetTimerSlot(1, kImmediate, 2000, &LongImmediateHandler);
  RunFor(pc, machine::SecondsToUnits(2.0));
  int passed_over = 0;
  for (const ImmediateChoice& c : g_choices) {
    if (c.served_index + 1 >= g_served.size()) break;
    EXPECT_EQ(g_served[c.served_index + 1].slot, c.with_rule);
    if (c.with_rule == c.without_rule) continue;
    ++passed_over;
    // The first Chain or Deferred service after it chooses the slot passed over.
    size_t j = c.served_index + 1;
    while (j + 1 < g_served.size() && g_served[j].slot == 1) ++j;
    ASSERT_LT(j + 1, g_served.size());
    EXPECT_EQ(g_served[j + 1].slot, c.without_rule) << "after service " << j;
  }
  EXPECT_GE(passed_over, 10);
}

struct ScheduleCase {
  const char* what;
  std::vector<int32_t> counts;    // slots 0.. in order
  std::vector<uint32_t> periods;  // 0 = free
  bool immediate;
  uint8_t next;
};

TEST(Schedule, ChoosesTheEarliestArmedSlot) {
  const ScheduleCase cases[] = {
      {"slot 0 wins a tie", {500, 500}, {65536, 1000}, false, 0},
      {"the lower slot wins a tie", {900, 400, 400}, {65536, 1000, 1000}, false, 1},
      {"free slots are never chosen", {900, -50, 400}, {65536, 0, 1000}, false, 2},
      {"overdue slots are chosen", {900, -3000, 400}, {65536, 1000, 1000}, false, 1},
      {"Immediate passes over a whole period overdue", {900, -1000, 400}, {65536, 1000, 1000}, true, 2},
      {"Immediate takes just under a period overdue", {900, -999, 400}, {65536, 1000, 1000}, true, 1},
      {"a huge period is no negative bound", {900, -5, 400}, {65536, 0x90000000u, 1000}, true, 1},
  };
  for (const ScheduleCase& c : cases) {
    machine::Machine pc;
    ResetTimerServiceState();
    for (size_t i = 0; i < c.counts.size(); ++i) {
      TimerService.SlotTable[i].Count = c.counts[i];
      TimerService.SlotTable[i].Period = c.periods[i];
    }
    TimerService.HighestSlot = static_cast<uint8_t>(c.counts.size() - 1);
    DisableInterrupts();
    Schedule(c.immediate);
    EXPECT_EQ(TimerService.NextSlot, c.next) << c.what;
    const TimerSlot& chosen = TimerService.SlotTable[c.next];
    EXPECT_EQ(chosen.Count, static_cast<int32_t>(chosen.Period + static_cast<uint32_t>(c.counts[c.next])))
        << c.what;
  }
}

TEST(SlotTable, ClearingTheHighestArmedSlotLowersTheScan) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  SetTimerSlot(1, kDeferred, 1000, &RecordSlot<1>);
  SetTimerSlot(4, kImmediate, 1000, &RecordSlot<4>);
  SetTimerSlot(9, kDeferred, 1000, &RecordSlot<9>);
  EXPECT_EQ(TimerService.HighestSlot, 9);
  ClearTimerSlot(4);
  EXPECT_EQ(TimerService.HighestSlot, 9) << "a lower slot leaves the scan alone";
  ClearTimerSlot(9);
  EXPECT_EQ(TimerService.HighestSlot, 1);
  ClearTimerSlot(1);
  EXPECT_EQ(TimerService.HighestSlot, 0);
  const TimerSlot& four = TimerService.SlotTable[4];
  EXPECT_EQ(four.Period, 0u);
  EXPECT_EQ(four.Handler, nullptr);
  EXPECT_EQ(four.Kind, kImmediate) << "the kind stays";
  EXPECT_TRUE(InterruptsEnabled());
}

TEST(SlotTable, FreeSlotsAndRefusedArmings) {
  machine::Machine pc;
  test::InstallOverRecordingClock(pc);
  EXPECT_EQ(FindFreeTimerSlot(), 1);
  SetTimerSlot(1, kDeferred, 0, &RecordSlot<1>);
  EXPECT_EQ(FindFreeTimerSlot(), 1) << "armed with period 0 it stays free";
  for (uint8_t i = 1; i < kTimerSlots; ++i) SetTimerSlot(i, kDeferred, 5000, &RecordSlot<7>);
  EXPECT_EQ(FindFreeTimerSlot(), 0);
  ClearTimerSlot(12);
  EXPECT_EQ(FindFreeTimerSlot(), 12);

  // Refused: kinds the interrupt does not know, the BIOS clock's slot, and
  // slots past the table.
  struct Refused {
    uint8_t slot, kind;
  };
  const Refused refused[] = {{12, 0}, {12, 4}, {12, 255}, {0, kDeferred}, {16, kDeferred}, {200, kChain}};
  for (const Refused& r : refused) {
    SetTimerSlot(r.slot, r.kind, 777, &RecordSlot<8>);
    EXPECT_EQ(TimerService.SlotTable[12].Period, 0u) << int(r.slot) << "/" << int(r.kind);
    EXPECT_EQ(TimerService.SlotTable[0].Period, 65536u);
    EXPECT_EQ(TimerService.SlotTable[0].Kind, kChain);
  }
  ClearTimerSlot(0);
  EXPECT_EQ(TimerService.SlotTable[0].Period, 65536u) << "the BIOS clock cannot be cleared";
  RunFor(pc, machine::SecondsToUnits(0.5));
  EXPECT_TRUE(TimesOf(8).empty());
  EXPECT_GE(TimesOf(0).size(), 9u);
}

}  // namespace
