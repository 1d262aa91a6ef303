// The part outline of a run before it is watched: the same program on a
// machine configured as the watched runs will be, run headless to its end
// with nothing composed and nothing heard.
#pragma once
#include <functional>

#include "machine/machine.h"
#include "player/show_outline.h"

namespace player {

// `now_and_then` runs every few milliseconds of show time (a face that
// must hand control back to its browser does it there).
ShowOutline SurveyShow(machine::Machine& pc, void (*program)(), const std::function<void()>& now_and_then = {});

}  // namespace player
