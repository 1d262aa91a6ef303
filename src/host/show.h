// One run of the show: the machine built from the options, the program run
// on it, and what the run leaves behind (report, exit code).
#pragma once
#include "host/options.h"

namespace host {

// `program` replaces the show's own program entry (tests run small
// programs through the same host).
int RunShow(const Options& options, void (*program)() = nullptr);

}  // namespace host
