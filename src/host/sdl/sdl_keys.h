// SDL key positions (scancodes, independent of the keyboard layout) as the
// emulated PC's keyboard sends them: scan code set 1, make on press, make
// | 0x80 on release, 0xE0 before the extended keys (arrows, the editing
// block, right Ctrl and Alt, keypad Enter and /).
#pragma once
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

struct Set1Key {
  uint8_t make = 0;
  bool extended = false;
};

std::optional<Set1Key> Set1KeyFor(SDL_Scancode scancode);
// The bytes port 0x60 delivers for a press or release; empty for keys the
// PC keyboard does not have.
std::vector<uint8_t> Set1Bytes(SDL_Scancode scancode, bool pressed);

}  // namespace host
