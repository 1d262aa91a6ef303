/*
 * Finds the settings file's path and reads or replaces its text. An empty path turns both Load and
 * Save into no-ops. Save goes through a neighbouring ".new" file, and a failure at any step ends
 * in the same cleanup and a single message per object.
 */
#include "host/run/state_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/cli/problem.h"

namespace host {
namespace {

constexpr size_t kMostRead = 4096;  // the settings are a few lines; more is not this file

}  // namespace

std::filesystem::path StateFilePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::filesystem::path folder;
  // An empty or relative value falls through to HOME, which must be absolute too.
  if (state && *state == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    folder = std::filesystem::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return folder / "beatflash" / "player";
}

std::string StateFile::Load() {
  if (path_.empty()) return "";
  std::ifstream in(path_, std::ios::binary);
  if (!in) return "";
  std::string text(kMostRead, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short read is normal here, so the buffer is cut to what arrived.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

void StateFile::Save(const std::string& text) {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  const std::filesystem::path fresh = path_.string() + ".new";
  bool ok = !ec;
  if (ok) {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the stream, so a full disk shows in its state before the rename.
    out.close();
    ok = static_cast<bool>(out);
  }
  if (ok) std::filesystem::rename(fresh, path_, ec);
  if (ok && !ec) return;
  std::filesystem::remove(fresh, ec);
  if (complained_) return;
  complained_ = true;
  PrintMessage("cannot keep the volume for the next run in '" + path_.string() + "'");
}

}  // namespace host
