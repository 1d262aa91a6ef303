// Clips from the window: each marked stretch of the watched run is
// recorded by another beatflash process, a headless replay of the same run
// with the same live keys (--from and --until, at lower priority), while
// the show goes on. The clips go into $XDG_VIDEOS_DIR/beatflash/, or the
// current folder where that is not set, as
// "beatflash-01m02.5s-01m20.0s.mp4" (a number added when the name is
// taken, so that no clip replaces a file).
#pragma once
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/cli/options.h"
#include "player/clip_maker.h"

namespace host {

class ClipWriter final : public player::ClipMaker {
 public:
  // `options` are the watched run's; the clips take its picture size and quality.
  ClipWriter(const Options& options, std::filesystem::path folder);
  ~ClipWriter() override;  // waits for the clips being written
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  // $XDG_VIDEOS_DIR/beatflash (made when missing), or the current folder.
  static std::filesystem::path DefaultFolder();

  void Write(machine::Time from, machine::Time to, const std::vector<player::LiveKeyLog::Entry>& keys) override;
  std::string TakeDone() override;
  // Waits until every clip started is written.
  void Wait();

  struct Clip {
    machine::Time from = 0, to = 0;
    std::filesystem::path file;
    bool saved = false;
  };
  // The clips finished so far.
  std::vector<Clip> finished();

 private:
  std::filesystem::path FreeName(machine::Time from, machine::Time to) const;
  std::vector<std::string> Arguments(const Clip& clip, const std::vector<player::LiveKeyLog::Entry>& keys) const;

  Options options_;
  std::filesystem::path folder_;
  std::vector<std::thread> writers_;
  std::mutex mutex_;  // guards what follows
  std::vector<std::string> done_lines_;
  std::vector<Clip> finished_;
  std::vector<std::filesystem::path> pending_files_;
};

}  // namespace host
