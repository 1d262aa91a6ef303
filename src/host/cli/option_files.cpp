/*
 * Checks the paths of a parsed command line against the file system and words the first problem
 * for the user. OptionFilesProblem goes through the DOS folder, the frames folder, the output
 * files and the music file, and compares the paths with one another last.
 */
#include "host/cli/option_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "host/cli/output_paths.h"
#include "host/cli/problem.h"
#include "machine/dos.h"

namespace host {

std::optional<std::string> InputFileProblem(const std::string& option, const std::filesystem::path& path) {
  if (std::FILE* f = machine::OpenRegularFileForReading(path)) {
    std::fclose(f);
    return std::nullopt;
  }
  if (errno == EINVAL) return option + " '" + ShownPath(path) + "' is not a regular file";
  return "cannot read " + option + " file '" + ShownPath(path) + "': " + std::strerror(errno);
}

std::optional<std::string> DosFolderProblem(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error code overload makes a failed lookup count as "not a folder" instead of throwing.
  if (!std::filesystem::is_directory(dir, ec)) return "--dir '" + ShownPath(dir) + "' is not a folder";
  // The program would find none of its files there and run on without them.
  if (access(dir.c_str(), R_OK | X_OK) != 0)
    return "cannot read --dir folder '" + ShownPath(dir) + "': " + std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> OptionFilesProblem(const Options& o) {
  if (!o.dos_dir.empty()) {
    if (auto problem = DosFolderProblem(o.dos_dir)) return problem;
  }
  // Every output path follows one rule: its folder must already be there
  // (for --frames, the folder named).
  if (o.frames_dir) {
    if (const auto problem = FolderProblem(*o.frames_dir))
      return "cannot write --frames '" + ShownPath(*o.frames_dir) + "': " + *problem;
  }
  // Each path is kept with its option's name, so one loop can check them all and still name the
  // option at fault.
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  for (const ScreenshotRequest& s : o.screenshots) outputs.emplace_back("--screenshot", s.file);
  for (const auto& [option, path] : {std::tuple{"--dos-stdout", &o.dos_stdout}, std::tuple{"--trace", &o.trace},
                                     std::tuple{"--report", &o.report}, std::tuple{"--wav", &o.wav},
                                     std::tuple{"--record", &o.record}}) {
    // `path` points to an optional: *path tells whether the option was given, **path is the file.
    if (*path) outputs.emplace_back(option, **path);
  }
  for (const auto& [option, path] : outputs) {
    if (const auto problem = OutputFileProblem(path))
      return "cannot write " + option + " '" + ShownPath(path) + "': " + *problem;
  }
  if (o.music) {
    // --play and --music both leave their file in o.music; o.play picks the name the message
    // shows.
    if (auto problem = InputFileProblem(o.play ? "--play" : "--music", *o.music)) return problem;
  }
  // Comes after the single checks, so a path that fails by itself is reported before a clash
  // between two paths.
  return SharedOutputProblem(o);
}

}  // namespace host
