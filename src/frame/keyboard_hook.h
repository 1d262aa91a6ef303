// The keyboard abort: INT 9 swallows every key; Esc ends the show.
#pragma once
#include "platform/interrupts.h"

struct KeyboardHookState {
  InterruptProc SavedKeyboardVector = nullptr;  // INT 9 before the hook
};
inline KeyboardHookState KeyboardHookData{};

inline void ResetKeyboardHookState() { KeyboardHookData = KeyboardHookState{}; }

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kEscMakeCode = 0x01;

void InstallKeyboardHook();
void KeyboardHook();
void RestoreKeyboard();
