#include "frame/main_block.h"

#include "frame/exit_chain.h"
#include "frame/keyboard_hook.h"
#include "frame/program_state.h"
#include "hidden/hidden_part.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "vga/mode_set.h"
#include "vga/put_pixel.h"

namespace {

// "ääniä" in code page 437.
constexpr char kNoSoundWord[] = "\x84\x84\x6E\x69\x84";
constexpr char kNoSoundOption[] = "-ei";
constexpr char kHiddenPartOption[] = "-hidepart";
constexpr char kHiddenPartWord[] = "vault";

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

void StartMusic() {}

void ClearScreen13() {
  constexpr uint16_t kFrameSegment = 0xA000;
  for (uint16_t word = 0; word < 32000; ++word) PokeW(kFrameSegment, static_cast<uint16_t>(word * 2), 0);
}

void PartSequence() {
  // Step 1: the hidden part in its own planar mode, or the caption.
  if (MainBlock.HiddenPartOn == 1) {
    HiddenPart();
    SetVideoMode(0x13);
  }
  ClearScreen13();
}

void ProgramEntry() {
  // Run-time start-up: all global state zeroed.
  ResetProgramState();
  InitVgaUnit();
  InitExitChain();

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
