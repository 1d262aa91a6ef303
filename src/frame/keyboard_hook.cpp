/*
 * Takes over INT 9 so that Esc ends the program from inside the interrupt, and has the exit chain
 * give the old vector back.
 */
#include "frame/keyboard_hook.h"

#include "frame/exit_chain.h"
#include "frame/pic_ports.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "vga/mode_set.h"

namespace {
constexpr uint16_t kKeyboardDataPort = 0x60;
}  // namespace

void InstallKeyboardHook() {
  KeyboardHookData.SavedKeyboardVector = GetInterruptVector(kKeyboardVector);
  SetInterruptVector(kKeyboardVector, &KeyboardHook);
  AddExitProc(&RestoreKeyboard);
}

void KeyboardHook() {
  const uint8_t scan_code = InPortB(kKeyboardDataPort);
  // Sent before the Esc branch: Halt leaves the handler, and without it the 8259 would hold back
  // further keyboard interrupts.
  OutPortB(pic_port::kCommand, pic_port::kNonSpecificEoi);
  if (scan_code == kEscMakeCode) {
    SetVideoMode(0x03);
    Halt(0);
  }
}

void RestoreKeyboard() { SetInterruptVector(kKeyboardVector, KeyboardHookData.SavedKeyboardVector); }
