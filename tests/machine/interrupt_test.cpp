// Interrupt delivery: PIC priorities, the CPU flag, nesting, EOI.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"

namespace {

using machine::Machine;
std::string g_log;

void KeyHandler() {
  g_log += "k";
  Machine::Current().In8(0x60);
  Machine::Current().Out8(0x20, 0x20);
}

void TimerHandlerEoiLate() {
  g_log += "t";
  Machine& m = Machine::Current();
  m.Out8(0x20, 0x20);
  g_log += "e";
}

TEST(Interrupts, LowerPriorityWaitsForTheEoiOfIrq0) {
  Machine pc;
  g_log.clear();
  pc.SetVector(0x09, &KeyHandler);
  pc.SetVector(0x08, [] {
    g_log += "t";
    Machine& m = Machine::Current();
    m.keyboard().QueueScanCode(m.now(), 0x1E);
    m.EnableInterrupts();  // STI inside the handler: IRQ 1 still waits
    m.BusyWaitUntil(m.now() + machine::MillisecondsToUnits(2));
    g_log += "-";
    m.Out8(0x20, 0x20);  // EOI: now the key comes in
    g_log += "e";
  });
  pc.BusyWaitUntil(machine::MillisecondsToUnits(60));
  EXPECT_EQ(g_log.substr(0, 4), "t-ke");
}

TEST(Interrupts, NothingIsDeliveredWhileTheFlagIsClear) {
  Machine pc;
  g_log.clear();
  pc.SetVector(0x08, &TimerHandlerEoiLate);
  pc.DisableInterrupts();
  pc.BusyWaitUntil(machine::MillisecondsToUnits(200));  // several ticks come due
  EXPECT_EQ(g_log, "");
  pc.EnableInterrupts();  // the latched request is taken at STI, once
  EXPECT_EQ(g_log, "te");
}

int g_depth = 0, g_max_depth = 0;
void NestingTimer() {
  Machine& m = Machine::Current();
  ++g_depth;
  g_max_depth = std::max(g_max_depth, g_depth);
  m.Out8(0x20, 0x20);
  if (g_depth == 1) {
    m.EnableInterrupts();  // a handler that sets the flag is interrupted
    m.BusyWaitUntil(m.now() + machine::MillisecondsToUnits(120));
  }
  --g_depth;
}

TEST(Interrupts, AHandlerThatEnablesInterruptsIsInterruptedByTheNextTick) {
  Machine pc;
  g_depth = g_max_depth = 0;
  pc.SetVector(0x08, &NestingTimer);
  pc.BusyWaitUntil(machine::MillisecondsToUnits(300));
  EXPECT_EQ(g_max_depth, 2);
  EXPECT_EQ(g_depth, 0);
  EXPECT_FALSE(pc.cpu().nesting);
}

TEST(Interrupts, BiosHandlersCountTicksAndSendTheirEoi) {
  Machine pc;
  pc.bios().SetTicks(machine::bda::kTicksPerDay - 2);
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(10), 0x1E);
  pc.BusyWaitUntil(machine::SecondsToUnits(1.0));
  // 18 ticks in one second, across midnight.
  EXPECT_EQ(pc.bios().ticks(), 16u);
  EXPECT_EQ(pc.memory().Page(0x470).direct[0x470], 1);
  EXPECT_EQ(pc.pic().isr(), 0);
  EXPECT_EQ(pc.interrupts_delivered(1), 1u);
}

}  // namespace
