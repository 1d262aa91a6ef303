// The command line of another beatflash process that replays this run:
// the same program, machine, DOS folder, start clock, command line and
// keys, so that its frames are those of this run. The processes that
// encode a recording's stretches and the window's clips are started so.
#pragma once
#include <string>
#include <vector>

#include "host/cli/options.h"

namespace host {

// This executable, as the system names it.
std::string OwnExecutable();

// The beatflash executable the replays run. main() names itself; a program
// that runs the show in-process without naming one (a test) starts no
// replays, so it never starts copies of itself.
void SetReplayProgram(std::string program);
// Empty when none was named.
const std::string& ReplayProgram();

// ReplayProgram() and the options that make the replay, headless and quiet, with no outputs;
// `options.clock` must be set. The scripted keys go as exact key bytes, with
// `extra_keys` after them. The caller adds the recording's options.
std::vector<std::string> ReplayArguments(const Options& options, const std::vector<ScanCodeAt>& extra_keys = {});

// The DOS command line words, which go last, after "--".
void AppendDosWords(const Options& options, std::vector<std::string>& args);

// Show time as a decimal that reads back as the same double.
std::string ExactSeconds(double seconds);

}  // namespace host
