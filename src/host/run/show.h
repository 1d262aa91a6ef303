// One run of the show: the machine built from the options, the program run
// on it, and what the run leaves behind (report, exit code).
#pragma once
#include "host/cli/options.h"
#include "machine/frame_sink.h"

namespace player {
struct WatchDevices;
}  // namespace player

namespace host {


// `program` replaces the show's own program entry (tests run small
// programs through the same host). `watcher`, when given, sees every frame
// beside the window and the recorders (the golden replay hashes them).
// `watch` makes it a watched run on those devices instead of SDL's window
// and audio (tests drive it with fakes). A watched run (a window, or
// `watch`) seeks by running the show afresh.
int RunShow(const Options& options, void (*program)() = nullptr, machine::FrameSink* watcher = nullptr,
            const player::WatchDevices* watch = nullptr);

}  // namespace host
