// One run of the show: the machine built from the options, the program run
// on it, and what the run leaves behind (report, exit code).
#pragma once
#include "host/options.h"
#include "host/watch_io.h"

namespace host {

struct WatchDevices;

// `program` replaces the show's own program entry (tests run small
// programs through the same host). `watch` makes it a watched run on those
// devices instead of SDL's window and audio (tests drive it with fakes).
// A watched run (a window, or `watch`) seeks by running the show afresh.
int RunShow(const Options& options, void (*program)() = nullptr, const WatchDevices* watch = nullptr);

}  // namespace host
