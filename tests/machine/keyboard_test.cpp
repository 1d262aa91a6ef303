// The keyboard controller's queue: bytes arrive in the order of their times,
// whatever order they were queued in.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "machine/machine.h"

namespace {

using machine::Machine;

std::vector<std::pair<machine::Time, uint8_t>> g_arrivals;

void RecordingKeyHandler() {
  Machine& m = Machine::Current();
  g_arrivals.push_back({m.now(), m.In8(0x60)});
  m.Out8(0x20, 0x20);
}

TEST(KeyboardQueue, ALiveKeyComesAtItsPressAheadOfAScriptedKeyDueLater) {
  Machine pc;
  g_arrivals.clear();
  pc.SetVector(0x09, &RecordingKeyHandler);
  // The scripted key is queued first, as the command line's keys are.
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(30), 0x39);
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(30.05), 0xB9);
  pc.BusyWaitUntil(machine::SecondsToUnits(2));
  // Pressed in the window at 2 s: make and break, queued at the present.
  pc.keyboard().QueueScanCode(pc.now(), 0x01);
  pc.keyboard().QueueScanCode(pc.now(), 0x81);
  pc.BusyWaitUntil(machine::SecondsToUnits(31));

  ASSERT_EQ(g_arrivals.size(), 4u);
  const double slack = 0.002;  // an access and the link's byte spacing
  EXPECT_EQ(g_arrivals[0].second, 0x01);
  EXPECT_NEAR(machine::UnitsToSeconds(g_arrivals[0].first), 2.0, slack);
  EXPECT_EQ(g_arrivals[1].second, 0x81);
  EXPECT_NEAR(machine::UnitsToSeconds(g_arrivals[1].first), 2.0, slack);
  EXPECT_EQ(g_arrivals[2].second, 0x39);
  EXPECT_NEAR(machine::UnitsToSeconds(g_arrivals[2].first), 30.0, slack);
  EXPECT_EQ(g_arrivals[3].second, 0xB9);
  EXPECT_NEAR(machine::UnitsToSeconds(g_arrivals[3].first), 30.05, slack);
  EXPECT_EQ(pc.interrupts_delivered(1), 4u);
}

TEST(KeyboardQueue, BytesOfOneMomentKeepTheirOrderAndTheLinkSpacing) {
  Machine pc;
  g_arrivals.clear();
  pc.SetVector(0x09, &RecordingKeyHandler);
  const machine::Time at = machine::MillisecondsToUnits(100);
  pc.keyboard().QueueScanCode(at, 0xE0);  // an extended key: prefix, then make
  pc.keyboard().QueueScanCode(at, 0x48);
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(50), 0x1E);  // earlier, queued later
  pc.BusyWaitUntil(machine::MillisecondsToUnits(200));
  ASSERT_EQ(g_arrivals.size(), 3u);
  EXPECT_EQ(g_arrivals[0].second, 0x1E);
  EXPECT_EQ(g_arrivals[1].second, 0xE0);
  EXPECT_EQ(g_arrivals[2].second, 0x48);
  EXPECT_GE(g_arrivals[2].first - g_arrivals[1].first, machine::Keyboard::kByteSpacing);
}

TEST(KeyboardQueue, AByteWaitsWhileOnlyTheBiosWouldTakeIt) {
  Machine pc;
  g_arrivals.clear();
  // A key at the program's first moment, before its handler is in.
  pc.keyboard().QueueScanCode(0, 0x01);
  const machine::Time hooked = machine::MillisecondsToUnits(30);
  pc.BusyWaitUntil(hooked);
  EXPECT_EQ(pc.interrupts_delivered(1), 0u) << "the BIOS's handler would drop it";
  pc.SetVector(0x09, &RecordingKeyHandler);
  pc.BusyWaitUntil(machine::MillisecondsToUnits(60));
  ASSERT_EQ(g_arrivals.size(), 1u);
  EXPECT_EQ(g_arrivals[0].second, 0x01);
  EXPECT_LT(g_arrivals[0].first - hooked, machine::MicrosecondsToUnits(10)) << "it comes as the handler is in";
}

}  // namespace
