// Where the window keeps the listening settings between runs: the file
// "player" in $XDG_STATE_HOME/beatflash/ (~/.local/state/beatflash/ when
// XDG_STATE_HOME is not set or not absolute). A file that cannot be read
// is no settings; one that cannot be written is said once on standard
// error and the show goes on.
#pragma once
#include <filesystem>
#include <string>

#include "player/watch_io.h"

namespace host {

// The settings file's path; empty when neither folder is known.
std::filesystem::path StateFilePath();

class StateFile final : public player::SettingsStore {
 public:
  explicit StateFile(std::filesystem::path path = StateFilePath()) : path_(std::move(path)) {}
  std::string Load() override;
  // Writes a new file beside the old one and renames it over, so a run
  // ended halfway never leaves half a file.
  void Save(const std::string& text) override;

 private:
  std::filesystem::path path_;
  bool complained_ = false;
};

}  // namespace host
