// PIT channel 0 on the virtual clock: BIOS rate, one-shot, latch.
#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

using machine::Machine;
using machine::PitCountsToUnits;

// Programs timer channel 0 through ports 0x43 and 0x40, lets the virtual clock run, and checks
// either the interrupts taken or the count read back. CountIrq sits on vector 8 and adds to
// g_irqs, which outlives each machine, so a test that counts must zero it before the clock runs.
int g_irqs = 0;
void CountIrq() {
  ++g_irqs;
  // End of interrupt: without it the controller keeps the timer's request in service and delivers
  // no further tick.
  Machine::Current().Out8(0x20, 0x20);
}

TEST(Pit, BiosRateGivesTheStandardTickFrequency) {
  Machine pc;
  g_irqs = 0;
  pc.SetVector(0x08, &CountIrq);
  const machine::Time span = machine::SecondsToUnits(100.0);
  pc.BusyWaitUntil(span);
  // 1193182 / 65536 = 18.2065 Hz; 100 s holds 1820 whole periods.
  EXPECT_EQ(g_irqs, 1820);
  EXPECT_NEAR(g_irqs / 100.0, 18.2065, 0.01);
}

TEST(Pit, ModeZeroFiresOnceAndTheCounterRunsOnPastZero) {
  Machine pc;
  g_irqs = 0;
  pc.SetVector(0x08, &CountIrq);
  pc.BusyWaitUntil(PitCountsToUnits(10));
  const machine::Time write = pc.now();
  pc.Out8(0x43, 0x30);
  pc.Out8(0x40, 1000 & 0xFF);
  pc.Out8(0x40, 1000 >> 8);
  const machine::Time written = pc.now();
  // Measured from after the second data byte, since the count is complete only then; 999 and 1002
  // bracket the expiry near 1000.
  pc.BusyWaitUntil(written + PitCountsToUnits(999));
  EXPECT_EQ(g_irqs, 0) << "not before the count has run out";
  pc.BusyWaitUntil(written + PitCountsToUnits(1002));
  EXPECT_EQ(g_irqs, 1);
  pc.BusyWaitUntil(written + PitCountsToUnits(200000));
  EXPECT_EQ(g_irqs, 1) << "a one-shot fires once";
  // Shortly after terminal count the counter reads just below 0x10000.
  Machine pc2;
  pc2.Out8(0x43, 0x30);
  pc2.Out8(0x40, 100);
  pc2.Out8(0x40, 0);
  pc2.BusyWaitUntil(pc2.now() + PitCountsToUnits(150));
  pc2.Out8(0x43, 0x00);
  const uint16_t c = static_cast<uint16_t>(pc2.In8(0x40) | pc2.In8(0x40) << 8);
  // 100 - 150 = -50 wraps to 0xFFCE; the bound leaves 14 counts for the port accesses.
  EXPECT_GT(c, 0xFFC0);
  (void)write;
}

TEST(Pit, LatchHoldsTheValueUntilBothBytesAreRead) {
  Machine pc;
  pc.Out8(0x43, 0x30);
  pc.Out8(0x40, 0x00);
  pc.Out8(0x40, 0x80);  // 0x8000
  pc.BusyWaitUntil(pc.now() + PitCountsToUnits(0x100));
  pc.Out8(0x43, 0x00);
  const uint8_t lo = pc.In8(0x40);
  pc.BusyWaitUntil(pc.now() + PitCountsToUnits(0x300));  // the counter moves on
  pc.Out8(0x43, 0x00);                                   // ignored while latched
  const uint8_t hi = pc.In8(0x40);
  const uint16_t latched = static_cast<uint16_t>(lo | hi << 8);
  // About 0x100 counts after the load the value is near 0x7F00; a latch taken again by the second
  // command would be some 0x300 lower.
  EXPECT_LE(latched, 0x8000 - 0xFF);
  EXPECT_GE(latched, 0x8000 - 0x104);
  // A fresh latch shows the later value.
  pc.Out8(0x43, 0x00);
  const uint16_t later = static_cast<uint16_t>(pc.In8(0x40) | pc.In8(0x40) << 8);
  EXPECT_LT(later, latched - 0x2F0);
}

}  // namespace
