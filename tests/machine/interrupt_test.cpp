// Interrupt delivery: PIC priorities, the CPU flag, nesting, EOI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A handler of 501 us, timed from its entry to its return.
std::vector<machine::Time> g_entries;
machine::Time g_handler_time = 0;
void SlowTimerHandler() {
  Machine& m = Machine::Current();
  const machine::Time entry = m.now();
  g_entries.push_back(entry);
  m.Spend(machine::MicrosecondsToUnits(501));
  m.Out8(0x20, 0x20);
  g_handler_time += m.now() - entry;
}

// An interrupt that comes due inside a long charge (CPU work, a DOS or
// BIOS call) is taken where it falls, and the rest of the charge resumes
// after the handler: the handler's time adds to the work, never overlaps it.
TEST(Interrupts, HandlerTimeInsideALongChargeAddsToIt) {
  struct Case {
    const char* what;
    uint16_t pit_count;  // mode 2 period; 0 = the BIOS rate
    uint32_t charge_us;
    size_t handlers;
  };
  const Case cases[] = {{"70 us charge", 0, 70, 1},
                        {"1 ms charge", 0, 1000, 1},
                        // An interrupt every millisecond: the second comes during the
                        // rest of the work the first one delayed.
                        {"two interrupts in one charge", 1193, 1000, 2}};
  for (const Case& c : cases) {
    Machine pc;
    g_entries.clear();
    g_handler_time = 0;
    pc.SetVector(0x08, &SlowTimerHandler);
    if (c.pit_count != 0) {
      pc.Out8(0x43, 0x34);  // channel 0, low then high, mode 2
      pc.Out8(0x40, static_cast<uint8_t>(c.pit_count));
      pc.Out8(0x40, static_cast<uint8_t>(c.pit_count >> 8));
    }
    const machine::Time irq = pc.scheduler().DueTime(machine::EventId::kPit);
    pc.BusyWaitUntil(irq - machine::MicrosecondsToUnits(10));
    ASSERT_TRUE(g_entries.empty()) << c.what;
    const machine::Time start = pc.now();
    const machine::Time charge = machine::MicrosecondsToUnits(c.charge_us);
    pc.Spend(charge);
    ASSERT_EQ(g_entries.size(), c.handlers) << c.what;
    EXPECT_EQ(g_entries[0], irq) << c.what << ": taken where it fell due";
    EXPECT_EQ(pc.now(), start + charge + g_handler_time) << c.what;
  }
}

machine::InterruptHandler g_saved_keyboard_vector = nullptr;

TEST(Interrupts, BiosHandlersCountTicksAndSendTheirEoi) {
  Machine pc;
  pc.bios().SetTicks(machine::bda::kTicksPerDay - 2);
  // A program's handler that passes every key on to the BIOS's: the BIOS
  // reads the byte and sends the EOI.
  g_saved_keyboard_vector = pc.GetVector(0x09);
  pc.SetVector(0x09, [] { g_saved_keyboard_vector(); });
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(10), 0x1E);
  pc.BusyWaitUntil(machine::SecondsToUnits(1.0));
  // 18 ticks in one second, across midnight.
  EXPECT_EQ(pc.bios().ticks(), 16u);
  EXPECT_EQ(pc.memory().Page(0x470).direct[0x470], 1);
  EXPECT_EQ(pc.pic().isr(), 0);
  EXPECT_EQ(pc.interrupts_delivered(1), 1u);
}

}  // namespace
