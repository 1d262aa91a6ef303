// Checks, before a run starts, that the files a run is asked to write can
// be written: a user's mistake is found in a second, not after the show.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/options.h"

namespace host {

// Why `folder` cannot take new files, or nothing when it can.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder);
// Why `file` cannot be written (its folder is missing or not writable, or
// it is a folder itself), or nothing when it can.
std::optional<std::string> OutputFileProblem(const std::filesystem::path& file);

// An output the command line asks for: the option and its file (or, for
// --frames, the folder its numbered PNGs go into).
struct OutputPath {
  std::string option;
  std::filesystem::path path;
  bool frames_folder = false;
};
// Two outputs that would write one file (the same name, a link to the
// other, or one of --frames' own PNGs), or an output that would overwrite
// one of the run's `inputs` (--music, --play) before it is read; or nothing. The
// null device takes any number of outputs.
std::optional<std::string> SharedOutputProblem(const std::vector<OutputPath>& outputs,
                                               const std::vector<OutputPath>& inputs = {});
// The same for every output and input `options` name.
std::optional<std::string> SharedOutputProblem(const Options& options);

}  // namespace host
