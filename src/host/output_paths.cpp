/*
 * Tests a path against the file system and returns the first problem as text ready for a message.
 * OutputFileProblem looks at the file itself, then leaves its folder to FolderProblem.
 */
#include "host/output_paths.h"

#include <unistd.h>

namespace host {

std::optional<std::string> FolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  // A bare file name has an empty parent path, which means the current directory.
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  if (!std::filesystem::exists(shown, ec)) return "folder '" + shown.string() + "' does not exist";
  if (!std::filesystem::is_directory(shown, ec)) return "'" + shown.string() + "' is not a folder";
  // Creating a file in a folder needs both write and search permission.
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "folder '" + shown.string() + "' is not writable";
  return std::nullopt;
}

std::optional<std::string> OutputFileProblem(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty()) return "no file name given";
  if (std::filesystem::is_directory(file, ec)) return "'" + file.string() + "' is a folder";
  if (std::filesystem::exists(file, ec) && access(file.c_str(), W_OK) != 0)
    return "'" + file.string() + "' is not writable";
  return FolderProblem(file.parent_path());
}

}  // namespace host
