#include "frame/main_block.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "hidden/hidden_part.h"
#include "music/loader.h"
#include "music/player.h"
#include "parts/dot_grid_parts.h"
#include "parts/fire_part.h"
#include "parts/formula_parts.h"
#include "parts/text_parts.h"
#include "platform/marker.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "timer/frame_slot.h"
#include "timer/timer_service.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace {

enum class Clear : bool { kNo, kYes };

// Runs one part under its name, for the run report, and clears the
// screen after it where the next part does not cover it all.
void RunPart(const char* name, void (*part)(), Clear clear_after) {
  MarkPartStart(name);
  part();
  MarkPartEnd();
  if (clear_after == Clear::kYes) ClearScreen13();
}

// Step 1 of the sequence: the hidden part in its own planar mode, with mode
// 13h set again after it, or the caption.
void RunFirstPart() {
  if (MainBlock.HiddenPartOn == 1) {
    RunPart(
        "HiddenPart",
        [] {
          HiddenPart();
          SetVideoMode(0x13);
        },
        Clear::kYes);
  } else {
    RunPart("CaptionPart", &CaptionPart, Clear::kYes);
  }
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
    if (MainBlock.SecondWord == kHiddenPartWord) MainBlock.HiddenPartOn = 1;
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
  constexpr uint16_t kFrameSegment = 0xA000;
  PokeFillW(kFrameSegment, 0, 0, 32000);
}

void PartSequence() {
  RunFirstPart();
  RunPart("TitlePart", &TitlePart, Clear::kYes);
  RunPart("CreditsPart", &CreditsPart, Clear::kYes);
  RunPart("NoisePart", &NoisePart, Clear::kYes);
  RunPart("ColumnsPart", &ColumnsPart, Clear::kYes);
  RunPart("DotWarpPart", &DotWarpPart, Clear::kYes);
  RunPart("BitPatternPart", &BitPatternPart, Clear::kYes);
  RunPart("ScaledHyperbolaPart", &ScaledHyperbolaPart, Clear::kNo);  // SlantPart covers the screen
  RunPart("SlantPart", &SlantPart, Clear::kYes);
  RunPart("NoiseZoomPart", &NoiseZoomPart, Clear::kYes);
  RunPart("NoiseWavePart", &NoiseWavePart, Clear::kYes);
  RunPart("PlaidPart", &PlaidPart, Clear::kYes);
  RunPart("BlockWavePart", &BlockWavePart, Clear::kYes);
  RunPart("HyperbolaPart", &HyperbolaPart, Clear::kNo);  // RollingBarsPart covers the screen
  RunPart("RollingBarsPart", &RollingBarsPart, Clear::kYes);
  RunPart("GreetingsPart", &GreetingsPart, Clear::kYes);
  RunPart("FirePart", &FirePart, Clear::kYes);
  RunPart("CrossPart", &CrossPart, Clear::kNo);  // text mode follows
}

void ProgramEntry() {
  // Run-time start-up: all global state zeroed.
  ResetProgramState();
  InitVgaUnit();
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
  RestoreKeyboard();
  Halt(0);
}
