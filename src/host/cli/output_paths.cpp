#include "host/cli/output_paths.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string_view>

#include "host/cli/problem.h"
#include "host/run/embedded_song.h"
#include "machine/dos.h"

namespace host {
namespace {

// What a path names, the same for every name of one file: the device and
// inode of a file that exists (through links), the full path with links
// resolved of one that does not yet. Empty for the null device.
std::string FileIdentity(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) return {};  // /dev/null
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return "path " + (ec ? path : full).lexically_normal().string();
}

// "frame_", six or more digits, ".png": a name --frames writes.
bool IsFrameFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "frame_", kSuffix = ".png";
  if (name.size() < kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return false;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return digits.size() >= 6 && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace


std::optional<std::string> FolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  if (!std::filesystem::exists(shown, ec)) return "folder '" + ShownPath(shown) + "' does not exist";
  if (!std::filesystem::is_directory(shown, ec)) return "'" + ShownPath(shown) + "' is not a folder";
  if (access(shown.c_str(), W_OK | X_OK) != 0) return "folder '" + ShownPath(shown) + "' is not writable";
  return std::nullopt;
}

std::optional<std::string> OutputFileProblem(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty()) return "no file name given";
  if (std::filesystem::is_directory(file, ec)) return "'" + ShownPath(file) + "' is a folder";
  if (std::filesystem::exists(file, ec) && access(file.c_str(), W_OK) != 0)
    return "'" + ShownPath(file) + "' is not writable";
  return FolderProblem(file.parent_path());
}

// `output` would write the file `other` names: the same file, or, for a
// --frames folder, one of the PNGs it writes.
bool WritesOver(const OutputPath& output, const OutputPath& other) {
  if (output.frames_folder || other.frames_folder) {
    const OutputPath& folder = output.frames_folder ? output : other;
    const OutputPath& file = output.frames_folder ? other : output;
    return !file.frames_folder && IsFrameFileName(file.path.filename().string()) &&
           FileIdentity(file.path.parent_path().empty() ? "." : file.path.parent_path()) == FileIdentity(folder.path);
  }
  const std::string id = FileIdentity(output.path);
  return !id.empty() && id == FileIdentity(other.path);
}

std::optional<std::string> SharedOutputProblem(const std::vector<OutputPath>& outputs,
                                               const std::vector<OutputPath>& inputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const OutputPath& a = outputs[i];
    for (const OutputPath& in : inputs) {
      if (WritesOver(a, in))
        return a.option + " '" + ShownPath(a.frames_folder ? in.path : a.path) + "' would overwrite the " +
               in.option + ": give it another name";
    }
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      const OutputPath& b = outputs[j];
      if (!WritesOver(a, b)) continue;
      const std::string what = a.option == b.option ? "two " + a.option + " outputs" : a.option + " and " + b.option;
      const std::filesystem::path& file = b.frames_folder ? a.path : b.path;
      return what + " would both write '" + ShownPath(file) + "': give each its own file";
    }
  }
  return std::nullopt;
}

std::vector<OutputPath> InputPaths(const Options& o) {
  std::vector<OutputPath> inputs;
  if (o.music) inputs.push_back({o.play ? "--play file" : "--music file", *o.music});
  // The program reads its song from the DOS folder under any spelling of
  // its name; a --music file stands in for it, but the folder's own copy
  // is still the user's file.
  std::error_code ec;
  if (!o.dos_dir.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(o.dos_dir, ec)) {
      if (machine::SameDosName(entry.path().filename().string(), kSongDosName))
        inputs.push_back({"song in --dir", entry.path()});
    }
  }
  return inputs;
}

std::optional<std::string> SharedOutputProblem(const Options& o) {
  std::vector<OutputPath> outputs;
  for (const auto& [option, path] : {std::pair{"--record", &o.record}, std::pair{"--wav", &o.wav},
                                     std::pair{"--dos-stdout", &o.dos_stdout}, std::pair{"--trace", &o.trace},
                                     std::pair{"--report", &o.report}}) {
    if (*path) outputs.push_back({option, **path});
  }
  for (const ScreenshotRequest& s : o.screenshots) outputs.push_back({"--screenshot", s.file});
  // A new file in the DOS folder under a spelling of the song's name would
  // be the song the program opens, in this run or the next.
  if (!o.dos_dir.empty()) {
    const std::string folder = FileIdentity(o.dos_dir);
    for (const OutputPath& out : outputs) {
      const std::filesystem::path parent = out.path.parent_path().empty() ? "." : out.path.parent_path();
      if (machine::SameDosName(out.path.filename().string(), kSongDosName) && FileIdentity(parent) == folder)
        return out.option + " '" + ShownPath(out.path) + "' would be the song in --dir: give it another name";
    }
  }
  if (o.frames_dir) outputs.push_back({"--frames", *o.frames_dir, true});
  return SharedOutputProblem(outputs, InputPaths(o));
}

}  // namespace host
