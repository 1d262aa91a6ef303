// Checks, before a run starts, that the files a run is asked to write can
// be written: a user's mistake is found in a second, not after the show.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace host {

// Why `folder` cannot take new files, or nothing when it can.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder);
// Why `file` cannot be written (its folder is missing or not writable, or
// it is a folder itself), or nothing when it can.
std::optional<std::string> OutputFileProblem(const std::filesystem::path& file);

}  // namespace host
