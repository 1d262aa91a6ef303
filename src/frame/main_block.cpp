/*
 * Runs the show from start-up to Halt. The command line sets the flags in MainBlock, and these
 * decide whether music starts and which part comes first. The parts then run one after another in
 * mode 13h, and text mode returns before the end.
 */
#include "frame/main_block.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/part_table.h"
#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "music/loader.h"
#include "music/player.h"
#include "platform/marker.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "timer/frame_slot.h"
#include "timer/timer_service.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace {

// Runs one part under its name, for the run report, and clears the
// screen after it where the next part does not cover it all.
void RunPart(const PartStep& step) {
  MarkPartStart(step.Name);
  step.Run();
  MarkPartEnd();
  if (step.ClearAfter) ClearScreen13();
}

}  // namespace

void ReadCommandLine() {
  MainBlock.FirstWord = ParamStr(1);
  MainBlock.MusicOn = 1;
  if (MainBlock.FirstWord == kNoSoundOption) {
    MainBlock.SecondWord = ParamStr(2);
    if (MainBlock.SecondWord == kNoSoundWord) MainBlock.MusicOn = 0;
  }
  MainBlock.HiddenPartOn = 0;
  if (MainBlock.FirstWord == kHiddenPartOption) {
    MainBlock.SecondWord = ParamStr(2);
    if (ChoosesHiddenPart(MainBlock.FirstWord, MainBlock.SecondWord)) MainBlock.HiddenPartOn = 1;
  }
}

void StartMusic() {
  GusDetect();
  LoadModule("musiikki.s3m");
  ConsoleClear();  // the loader's messages vanish
  InstallTimerService();
  GusInit();
  const uint8_t frame_slot = FindFreeTimerSlot();
  const uint16_t frame_period = FrameSlotPeriod();
  SetTimerSlot(frame_slot, kImmediate, frame_period, &FrameSlotHandler);
  StartPlayer();
}

void ClearScreen13() {
  // 32000 words are 64000 bytes, the 320 x 200 pixels of mode 13h at one byte each.
  PokeFillW(kGraphicsWindowSegment, 0, 0, 32000);
}

void PartSequence() {
  RunPart(FirstPartStep(MainBlock.HiddenPartOn == 1));
  for (const PartStep& step : PartStepsAfterFirst()) RunPart(step);
}

void ProgramEntry() {
  // Run-time start-up: all global state zeroed.
  ResetProgramState();
  InitVgaUnit();
  // Has to come before InstallKeyboardHook, which links RestoreKeyboard into the chain: setting
  // the head to nil afterwards would drop that node.
  InitExitChain();
  InitTimerUnit();

  ReadCommandLine();
  InstallKeyboardHook();
  if (MainBlock.MusicOn == 1) {
    StartMusic();
  } else {
    ConsoleWriteLine();
  }
  SetVideoMode(0x13);
  PartSequence();
  SetVideoMode(0x03);
  // The exit chain calls this again during Halt, which only writes the same saved vector a second
  // time.
  RestoreKeyboard();
  Halt(0);
}
