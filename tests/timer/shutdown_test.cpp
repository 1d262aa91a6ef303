// Esc at any moment of a run with music: inside the start-up's frame
// measurement, a player tick, the chained BIOS clock or the foreground, the
// exit chain leaves INT 8, INT 9 and the PIT as the BIOS had them.
#include <gtest/gtest.h>

#include <cstdio>

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/main_block.h"
#include "frame/program_state.h"
#include "machine/machine.h"
#include "platform/pc.h"
#include "timer/timer_service.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace {

bool g_in_tick = false;
bool g_ended_in_tick = false;

// A player tick with a millisecond and a half of card programming.
void ShutdownPlayerTick() {
  g_in_tick = true;
  for (int i = 0; i < 1500; ++i) OutPortB(0x300, 0);
  g_in_tick = false;
}

void NoteWhereTheProgramEnded() { g_ended_in_tick = g_in_tick; }

// The main block with a player and one part of a second.
void ShowWithMusic() {
  ResetProgramState();
  g_in_tick = g_ended_in_tick = false;
  InitVgaUnit();
  InitExitChain();
  InitTimerUnit();
  AddExitProc(&NoteWhereTheProgramEnded);  // runs last
  InstallKeyboardHook();
  StartMusic();
  SetTimerSlot(FindFreeTimerSlot(), kDeferred, 2982950 / 125, &ShutdownPlayerTick);
  SetVideoMode(0x13);
  const uint16_t start = TickCount();
  while (static_cast<uint16_t>(TickCount() - start) < 18) {
    DelayMs(2);
    InPortB(0x3DA);
  }
  SetVideoMode(0x03);
  RestoreKeyboard();
  Halt(0);
}

TEST(Shutdown, EscAtAnyMomentRestoresInt8Int9AndTheBiosRate) {
  int ended_by_esc = 0;
  int ended_in_tick = 0;
  for (int run = 0; run < 120; ++run) {
    const double esc_at = 0.0107 * run;  // 0 .. 1.28 s, across start-up, the part and the end
    machine::Machine pc;
    pc.keyboard().QueueScanCode(machine::SecondsToUnits(esc_at), machine::scancode::kEsc);
    const machine::ProgramTerminated end = machine::RunProgram(pc, &ShowWithMusic);
    SCOPED_TRACE(esc_at);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(pc.GetVector(8), &machine::Bios::TimerInterrupt);
    EXPECT_EQ(pc.GetVector(9), &machine::Bios::KeyboardInterrupt);
    EXPECT_EQ(pc.pit().mode(), 3);
    EXPECT_EQ(pc.pit().reload(), 65536u);
    EXPECT_EQ(pc.bios().video_mode(), 3);
    EXPECT_EQ(pc.pic().isr(), 0);
    for (uint8_t i = 1; i < kTimerSlots; ++i) EXPECT_EQ(TimerService.SlotTable[i].Period, 0u);
    ended_by_esc += machine::UnitsToSeconds(pc.now()) < esc_at + 0.01;
    ended_in_tick += g_ended_in_tick;

    // DOS takes over: the BIOS clock ticks on at its own rate.
    pc.cpu().interrupt_flag = true;
    const uint32_t ticks = pc.bios().ticks();
    pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(1.0));
    EXPECT_NEAR(pc.bios().ticks() - ticks, 18.2, 1.0);
  }
  std::printf("%d of 120 ended by Esc, %d inside a player tick\n", ended_by_esc, ended_in_tick);
  EXPECT_GE(ended_by_esc, 100) << "most presses land while the show runs";
  EXPECT_GE(ended_in_tick, 3) << "some land inside a player tick";
}

}  // namespace
