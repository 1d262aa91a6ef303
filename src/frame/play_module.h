// The module player program: "musiikki.s3m" played through the show's own
// loader, player and sound card driver, without the show. It ends at the
// song's end (the order list runs out, or the song comes back to an order
// it has already played) or on Esc, through the exit chain.
#pragma once
#include <cstdint>

#include "frame/play_module_state.h"

// The exit code when the file is no module the player can play.
constexpr int kNothingToPlay = 2;

// The program entry of the player.
void PlayModuleEntry();
// The player's slot handler in this program: ends the program before a
// tick that would start the song over, otherwise one tick of the song.
void PlayModuleTick();
// True when the next tick starts a row at an order position already played,
// at the list's end marker or past the end of the order list (the position
// the player would take).
bool NextTickEndsSong();
