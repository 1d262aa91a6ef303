// The file-system checks of a parsed command line, made before the run:
// every input can be read, every output can be written, and no output
// writes over an input or over another output.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "host/cli/options.h"

namespace host {

// Why the input file named by `option` cannot be read, or nothing. It is
// opened without waiting: a FIFO or a device would hold the run here.
std::optional<std::string> InputFileProblem(const std::string& option, const std::filesystem::path& path);
// Why the DOS folder `dir` cannot serve the program's files, or nothing.
std::optional<std::string> DosFolderProblem(const std::filesystem::path& dir);
// The first problem of the files `options` names, or nothing.
std::optional<std::string> OptionFilesProblem(const Options& options);

}  // namespace host
