// What the browser's keys do in the show, by KeyboardEvent.code (the key's
// place, whatever the layout): a control of the player core, or a key of
// the emulated keyboard by its core name (player/key_names.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "player/controls.h"

namespace web {

struct PageKey {
  std::optional<player::Control> control;
  uint8_t make = 0;  // set-1 make code for the program, when no control
};

// Nothing for a key the show leaves to the browser.
std::optional<PageKey> PageKeyFor(std::string_view code);
// False for a control the page has no key for (the window's clips): its
// help leaves it out.
bool PageHasKeyFor(player::Control control);

}  // namespace web
