// The host's steady clock, as a watched run in a window keeps time with it.
#pragma once
#include "player/watch_io.h"

namespace host {

player::WallClock& SystemWallClock();

}  // namespace host
