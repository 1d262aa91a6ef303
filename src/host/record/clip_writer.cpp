#include "host/record/clip_writer.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "host/record/child_process.h"
#include "host/record/replay_command.h"
#include "player/window_title.h"

namespace host {

ClipWriter::ClipWriter(const Options& options, std::filesystem::path folder)
    : options_(options), folder_(std::move(folder)) {}

ClipWriter::~ClipWriter() { Wait(); }

std::filesystem::path ClipWriter::DefaultFolder() {
  const char* videos = std::getenv("XDG_VIDEOS_DIR");
  if (!videos || !*videos) return ".";
  const std::filesystem::path folder = std::filesystem::path(videos) / "beatflash";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return ec ? std::filesystem::path(".") : folder;
}

std::filesystem::path ClipWriter::FreeName(machine::Time from, machine::Time to) const {
  const std::string stem = "beatflash-" + player::ClipTimeText(machine::UnitsToSeconds(from)) + "-" +
                           player::ClipTimeText(machine::UnitsToSeconds(to));
  for (int n = 1;; ++n) {
    const std::filesystem::path file = folder_ / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".mp4");
    std::error_code ec;
    const bool pending = std::find(pending_files_.begin(), pending_files_.end(), file) != pending_files_.end();
    if (!pending && !std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return file;
  }
}

std::vector<std::string> ClipWriter::Arguments(const Clip& clip, const std::vector<player::LiveKeyLog::Entry>& keys) const {
  std::vector<ScanCodeAt> live;
  for (const player::LiveKeyLog::Entry& k : keys) live.push_back({k.when, k.byte});
  std::vector<std::string> a = ReplayArguments(options_, live);
  a.insert(a.end(), {"--record-size", std::to_string(options_.record_width) + "x" + std::to_string(options_.record_height),
                     "--record-quality", options_.record_high_quality ? "high" : "standard",
                     "--from", ExactSeconds(machine::UnitsToSeconds(clip.from)),
                     "--until", ExactSeconds(machine::UnitsToSeconds(clip.to)), "--record", clip.file.string()});
  AppendDosWords(options_, a);
  // The show being watched comes first: the clip's replay and encoder get
  // what the cores have left.
  if (FindProgram("nice")) a.insert(a.begin(), {"nice", "-n", "10"});
  return a;
}

void ClipWriter::Write(machine::Time from, machine::Time to, const std::vector<player::LiveKeyLog::Entry>& keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ReplayProgram().empty()) {
    done_lines_.push_back("no clips: nothing to replay the run with");
    return;
  }
  Clip clip{from, to, FreeName(from, to), false};
  pending_files_.push_back(clip.file);
  writers_.emplace_back([this, clip, args = Arguments(clip, keys)]() mutable {
    ChildProcess replay;
    const Problem p = replay.Start(args);
    const int code = p ? -1 : replay.Finish();
    clip.saved = code == 0;
    std::lock_guard<std::mutex> done(mutex_);
    done_lines_.push_back(clip.saved ? "saved " + clip.file.filename().string()
                                     : "the clip " + clip.file.filename().string() + " could not be written");
    finished_.push_back(clip);
  });
}

std::string ClipWriter::TakeDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (done_lines_.empty()) return {};
  std::string line = done_lines_.front();
  done_lines_.erase(done_lines_.begin());
  return line;
}

void ClipWriter::Wait() {
  std::vector<std::thread> writers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writers.swap(writers_);
  }
  for (std::thread& w : writers) w.join();
}

std::vector<ClipWriter::Clip> ClipWriter::finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

}  // namespace host
