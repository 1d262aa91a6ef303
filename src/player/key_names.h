// The keys of the emulated keyboard by name, as --key scripts them and as
// the page names the keys it passes on to the program: "esc", "space",
// "enter", "tab", "backspace", "minus", "equal", a letter, a digit.
#pragma once
#include <cstdint>
#include <string_view>

namespace player {

// The key's set-1 make code, or 0 for a name that is none of them. Case
// does not matter.
uint8_t MakeCodeForKeyName(std::string_view name);

}  // namespace player
