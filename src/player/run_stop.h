// Keys the host presses on the emulated keyboard, and the scripted end of a
// run: Esc pressed as a user would, with a backstop that ends the run if the
// program does not end by itself.
#pragma once
#include <cstdint>

#include "machine/machine.h"

namespace player {

// After the host has pressed Esc to stop the show, the program gets this
// long (show time) to end by itself before the run is ended for it.
constexpr double kStopGraceSeconds = 1.0;

// Make code at `at_seconds`, break code a moment later.
void PressKey(machine::Machine& pc, double at_seconds, uint8_t make_code);
// Esc at `at_seconds`, the backstop kStopGraceSeconds later.
void StopShowAt(machine::Machine& pc, double at_seconds);

}  // namespace player
