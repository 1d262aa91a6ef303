// The exit chain and the keyboard abort on a whole program run.
#include <gtest/gtest.h>

#include <string>

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/main_block.h"
#include "frame/program_state.h"
#include "machine/machine.h"
#include "platform/pc.h"
#include "support/fake_devices.h"

namespace {

std::string g_log;
void ProcA() { g_log += "A"; }
void ProcB() { g_log += "B"; }
void ProcC() { g_log += "C"; }
void LogKeyboardRestored() {
  g_log += GetInterruptVector(kKeyboardVector) == &KeyboardHook ? "k" : "K";
}

void StartChain() {
  g_log.clear();
  ResetProgramState();
  InitExitChain();
}

TEST(ExitChain, RunsNewestFirstEachOnceAtAProgramEnd) {
  machine::Machine pc;
  const auto end = machine::RunProgram(pc, [] {
    StartChain();
    AddExitProc(&ProcA);
    AddExitProc(&ProcB);
    AddExitProc(&ProcC);
    Halt(0);
  });
  EXPECT_EQ(g_log, "CBA");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(pc.runtime().exit_hook, nullptr);
}

TEST(ExitChain, RunTimeFailureRunsEveryProcedureAndKeepsItsErrorNumber) {
  machine::Machine pc;
  const auto end = machine::RunProgram(pc, [] {
    StartChain();
    AddExitProc(&ProcA);
    AddExitProc(&ProcB);
    AddExitProc(&ProcC);
    RunError(101);
  });
  EXPECT_EQ(g_log, "CBA");
  EXPECT_EQ(end.exit_code, 101);
  EXPECT_EQ(end.runtime_error, 101);
}

TEST(ExitChain, EmptyChainEndsWithCodeZero) {
  machine::Machine pc;
  const auto end = machine::RunProgram(pc, [] { StartChain(); });
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(g_log, "");
}

void EarlierHook() { g_log += "H"; }

// A hook installed before the chain runs once, after the chain, on a normal
// end and on a run-time failure alike; initialising the chain a second time
// neither loses it nor makes the chain its own successor.
TEST(ExitChain, HookFromBeforeTheChainRunsOnceAfterIt) {
  struct HookCase {
    const char* name;
    int inits;
    int error;  // 0 = a normal end
  };
  for (const HookCase c : {HookCase{"normal end", 1, 0}, HookCase{"run-time failure", 1, 101}, HookCase{"two inits", 2, 0}}) {
    machine::Machine pc;
    g_log.clear();
    static HookCase current;
    current = c;
    const auto end = machine::RunProgram(pc, [] {
      ResetProgramState();
      SetExitHook(&EarlierHook);
      for (int i = 0; i < current.inits; ++i) InitExitChain();
      AddExitProc(&ProcA);
      AddExitProc(&ProcB);
      if (current.error != 0) RunError(current.error);
      Halt(0);
    });
    EXPECT_EQ(g_log, "BAH") << c.name;
    EXPECT_EQ(end.exit_code, c.error) << c.name;
    EXPECT_EQ(pc.runtime().exit_hook, nullptr) << c.name;
  }
}

TEST(ExitChain, NodesAreEightByteHeapRecords) {
  machine::Machine pc;
  machine::RunProgram(pc, [] {
    StartChain();
    const uint32_t before = HeapFreeBytes();
    AddExitProc(&ProcA);
    AddExitProc(&ProcA);  // registered twice, runs twice
    EXPECT_EQ(before - HeapFreeBytes(), 16u);
  });
  EXPECT_EQ(g_log, "AA");
}

// Esc arrives while the program waits, after A is registered and before B.
void ProgramPressedDuringStartUp() {
  StartChain();
  InstallKeyboardHook();
  AddExitProc(&LogKeyboardRestored);
  AddExitProc(&ProcA);
  DelayMs(500);
  AddExitProc(&ProcB);
  Halt(0);
}

TEST(KeyboardAbort, EscEndsFromTheInterruptRunningWhatWasRegisteredByThen) {
  machine::Machine pc;
  const machine::InterruptHandler bios_int9 = pc.GetVector(9);
  pc.BusyWaitUntil(machine::MillisecondsToUnits(1));
  pc.bios().SetVideoMode(0x13);
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(100), 0x1E);  // 'a' is swallowed
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(150), 0x81);  // an Esc release too
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(200), 0x01);  // Esc
  const auto end = machine::RunProgram(pc, &ProgramPressedDuringStartUp);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(g_log, "Ak") << "A, then the keyboard restore; B was never registered";
  EXPECT_EQ(pc.GetVector(9), bios_int9);
  EXPECT_EQ(pc.bios().video_mode(), 3);
  EXPECT_LT(machine::UnitsToSeconds(pc.now()), 0.25) << "ended at the Esc, not after the delay";
  EXPECT_EQ(pc.pic().isr(), 0) << "the EOI was sent before the program ended";
}

TEST(KeyboardAbort, WholeProgramEndsOnEscWithTheVectorRestored) {
  machine::Machine pc;
  const machine::InterruptHandler bios_int9 = pc.GetVector(9);
  // Just after the hook is in place (the BIOS takes keys before it: the
  // timer unit's start-up already reaches the ports).
  pc.keyboard().QueueScanCode(machine::MillisecondsToUnits(1), 0x01);
  const auto end = machine::RunProgram(pc, &ProgramEntry);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(pc.GetVector(9), bios_int9);
  EXPECT_EQ(pc.bios().video_mode(), 3);
}

TEST(MainBlock, NormalEndRunsTheWholeSequenceAndRestoresTheKeyboardVector) {
  machine::Machine pc;
  // The whole show runs; its drawing is timed by the cost of video memory.
  test::RamWindow video(pc, 0xA0000, 0x10000, pc.profile().vram_write8);
  const machine::InterruptHandler bios_int9 = pc.GetVector(9);
  const auto end = machine::RunProgram(pc, &ProgramEntry);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(pc.GetVector(9), bios_int9);
  EXPECT_EQ(pc.bios().video_mode(), 3);

  // The part sequence: every step in order, each lasting its ticks or its
  // delays plus the drawing.
  constexpr double kTick = 65536.0 / 1193182;
  struct Step {
    const char* name;
    double ticks;     // 0 for the parts timed by delays
    double delays_s;
  };
  const Step steps[] = {
      {"CaptionPart", 0, 11 * 0.150 + 25 * 0.240}, {"TitlePart", 0, 9 * 0.150 + 25 * 0.240},
      {"CreditsPart", 73, 0},      {"NoisePart", 50, 0},        {"ColumnsPart", 50, 0},
      {"DotWarpPart", 100, 0},     {"BitPatternPart", 100, 0},  {"ScaledHyperbolaPart", 50, 0},
      {"SlantPart", 50, 0},        {"NoiseZoomPart", 50, 0},    {"NoiseWavePart", 0, 26 * 0.240},
      {"PlaidPart", 50, 0},        {"BlockWavePart", 50, 0},    {"HyperbolaPart", 50, 0},
      {"RollingBarsPart", 50, 0},  {"GreetingsPart", 389, 0},   {"FirePart", 380, 0},
      {"CrossPart", 0, 51 * 0.240},
  };
  const auto& parts = pc.markers().stretches();
  ASSERT_EQ(parts.size(), std::size(steps));
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].name, steps[i].name);
    const double length = machine::UnitsToSeconds(parts[i].end - parts[i].start);
    if (steps[i].ticks > 0) {
      EXPECT_NEAR(length, steps[i].ticks * kTick, 1.5 * kTick) << steps[i].name;
    } else {
      EXPECT_GE(length, steps[i].delays_s) << steps[i].name;
      EXPECT_LT(length, steps[i].delays_s * 1.1) << steps[i].name;
    }
    EXPECT_GE(parts[i].frames, 1u) << steps[i].name;
  }
}

}  // namespace
