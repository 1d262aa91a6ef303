#include "host/record/split_recording.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <fstream>

#include "host/record/child_process.h"
#include "host/record/record_timeline.h"
#include "host/record/replay_command.h"
#include "host/record/stretch_cost.h"
#include "host/record/video_file_check.h"
#include "host/run/stop_request.h"

namespace host {
namespace {

constexpr std::chrono::milliseconds kPoll{20};
// How long a stretch's process may take to end after it was asked to stop.
constexpr std::chrono::seconds kStopGrace{3};
constexpr const char* kSoundFile = "sound.m4a";

std::string UnitsText(machine::Time t) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(t));
  return text;
}

// Seconds from microseconds, as the join's list reads them, exactly.
std::string MicrosecondsAsSeconds(uint64_t us) {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64, us / 1000000, us % 1000000);
  return text;
}

}  // namespace

SplitRecording::SplitRecording(const Options& options, const RecordSettings& settings, const RecordSpan& span,
                               StretchPlan plan)
    : options_(options), settings_(settings), span_(span), plan_(plan) {
  sound_frames_to_skip_ = SoundFramesBefore(span_.origin, settings_.audio_rate);
}

SplitRecording::~SplitRecording() {
  give_up_ = true;
  for (std::thread& w : workers_) w.join();
  if (sound_) std::fclose(sound_);
  RemoveFolder();
}

std::filesystem::path SplitRecording::StretchFile(size_t index) const {
  char name[32];
  std::snprintf(name, sizeof name, "stretch%03zu.nut", index);
  return folder_ / name;
}

std::vector<std::string> SplitRecording::StretchArguments(size_t index) const {
  std::vector<std::string> a = ReplayArguments(options_);
  a.insert(a.end(), {"--record-size", std::to_string(settings_.width) + "x" + std::to_string(settings_.height),
                     "--record-quality", settings_.quality == RecordQuality::kHigh ? "high" : "standard"});
  if (span_.fps > 0) a.insert(a.end(), {"--record-fps", std::to_string(span_.fps)});
  const bool last = index + 1 == static_cast<size_t>(plan_.stretches);
  if (last && options_.until_seconds) a.insert(a.end(), {"--until", ExactSeconds(*options_.until_seconds)});
  const machine::Time from = index == 0 ? span_.origin : cuts_[index - 1];
  const std::string to = last ? "0" : UnitsText(cuts_[index]);
  a.insert(a.end(), {"--record-stretch", UnitsText(span_.origin) + ":" + UnitsText(from) + ":" + to + ":" +
                                             std::to_string(plan_.threads) + ":" + StretchFile(index).string()});
  AppendDosWords(options_, a);
  return a;
}

Problem SplitRecording::Start() {
  if (!FindProgram(settings_.ffmpeg))
    return "--record needs " + settings_.ffmpeg + ", which was not found: install the ffmpeg package (sudo apt-get install ffmpeg)";
  // The stretches go beside the video, where its own space is.
  const std::filesystem::path video = std::filesystem::absolute(settings_.file);
  std::string pattern = (video.parent_path() / ("." + video.filename().string() + ".stretches-XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    return "cannot write --record '" + settings_.file.string() + "': no folder for its stretches beside it";
  folder_ = pattern;
  sound_ = std::fopen((folder_ / "sound.pcm").c_str(), "wb");
  if (!sound_) return "cannot write --record '" + settings_.file.string() + "': no room for its sound beside it";
  return std::nullopt;
}

void SplitRecording::EncodeStretches() {
  for (;;) {
    const size_t i = next_stretch_++;
    if (i >= static_cast<size_t>(plan_.stretches)) return;
    if (!give_up_) {
      ChildProcess encoder;
      std::optional<std::chrono::steady_clock::time_point> stop_asked;
      if (Problem p = encoder.Start(StretchArguments(i))) {
        stretch_problems_[i] = p;
      } else if (const int code = encoder.Finish([&] { return KeepWaiting(encoder, stop_asked); });
                 code != 0 && !stop_asked) {
        stretch_problems_[i] = "the encoder of stretch " + std::to_string(i + 1) + " of " +
                               std::to_string(plan_.stretches) + " stopped with exit code " + std::to_string(code);
      }
      if (stretch_problems_[i]) give_up_ = true;  // the video cannot be whole; the rest stop
      complete_[i] = !stretch_problems_[i] && !stop_asked;
    }
    ++stretches_done_;
  }
}

bool SplitRecording::KeepWaiting(ChildProcess& encoder, std::optional<std::chrono::steady_clock::time_point>& asked) const {
  if (!give_up_) return true;
  // A stretch's process stops as Ctrl+C stops a recording, ending its own
  // encoder (which is in a process group of its own); one that does not
  // end in time is killed.
  const auto now = std::chrono::steady_clock::now();
  if (!asked) {
    encoder.AskToStop();
    asked = now;
  }
  return now - *asked < kStopGrace;
}

bool SplitRecording::WantsPicture(machine::Time frame_start, machine::Time /*frame_period*/) {
  if (frame_start >= span_.origin && span_.fps == 0) ++frames_;
  return false;
}

void SplitRecording::OnSound(const int16_t* left_right, size_t frames) {
  if (!sound_ || sound_failed_) return;
  const size_t skipped = std::min<uint64_t>(frames, sound_frames_to_skip_);
  sound_frames_to_skip_ -= skipped;
  // 16-bit samples in the machine's own order: little-endian, as the join reads them.
  const size_t samples = 2 * (frames - skipped);
  if (samples > 0 && std::fwrite(left_right + 2 * skipped, sizeof(int16_t), samples, sound_) != samples)
    sound_failed_ = true;
}

Problem SplitRecording::WaitForStretches(bool stopped_before) {
  // A stop asked for while this run went on ended it early, and the
  // stretches encode what it reached; one asked for later stops them.
  while (stretches_done_ < static_cast<size_t>(plan_.stretches)) {
    if (!stopped_before && StopSignalReceived()) give_up_ = true;
    std::this_thread::sleep_for(kPoll);
  }
  for (std::thread& w : workers_) w.join();
  workers_.clear();
  for (const Problem& p : stretch_problems_) {
    if (p) return p;
  }
  return std::nullopt;
}

std::vector<SplitRecording::Piece> SplitRecording::Pieces(size_t whole) const {
  // Each stretch's process noted where its first picture begins; one in
  // which the picture never changed (or that the run never reached) holds
  // nothing and is left out, the one before it lasting up to the next.
  std::vector<Piece> pieces;
  for (size_t i = 0; i < whole; ++i) {
    std::ifstream in(StretchStartFile(StretchFile(i)));
    uint64_t start_us = 0;
    if (in >> start_us) pieces.push_back({i, start_us});
  }
  return pieces;
}

Problem SplitRecording::Join(const std::vector<Piece>& pieces, bool cut_short) {
  if (pieces.empty()) return std::string("none of its stretches holds a picture");
  const std::filesystem::path list = folder_ / "stretches.txt";
  {
    std::ofstream out(list);
    out << "ffconcat version 1.0\n";
    for (size_t i = 0; i < pieces.size(); ++i) {
      out << "file '" << StretchFile(pieces[i].stretch).filename().string() << "'\n";
      if (i + 1 < pieces.size())
        out << "duration " << MicrosecondsAsSeconds(pieces[i + 1].start_us - pieces[i].start_us) << "\n";
    }
    if (!out.flush()) return std::string("no room for the list of its stretches");
  }
  std::vector<std::string> a = {settings_.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
                                "-f", "concat", "-safe", "0", "-i", "file:" + list.string(),
                                "-i", "file:" + (folder_ / kSoundFile).string(),
                                "-map", "0:v:0", "-map", "1:a:0", "-c", "copy"};
  // A recording stopped early ends with the last stretch that was whole,
  // and the sound with it.
  if (cut_short) a.push_back("-shortest");
  const std::vector<std::string> output = OutputArguments(settings_);
  a.insert(a.end(), output.begin(), output.end());
  ChildProcess joiner;
  if (Problem p = joiner.Start(a)) return p;
  // Joining only copies and reads nothing that could hold it up; a second
  // Ctrl+C ends everything at once.
  const int code = joiner.Finish();
  if (code != 0) return settings_.ffmpeg + " stopped with exit code " + std::to_string(code) + " joining the stretches";
  if (Problem wrong = IncompleteVideo(settings_.file, settings_.container))
    return settings_.ffmpeg + " reported success joining the stretches, but the file " + *wrong;
  return std::nullopt;
}

Problem SplitRecording::StartSound(ChildProcess& encoder) const {
  return encoder.Start({settings_.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
                        "-f", "s16le", "-ar", std::to_string(settings_.audio_rate), "-ac", "2",
                        "-i", "file:" + (folder_ / "sound.pcm").string(), "-c:a", "aac", "-b:a", kRecordSoundBitRate,
                        "-f", "mp4", "-y", "file:" + (folder_ / kSoundFile).string()});
}

Problem SplitRecording::Finish(machine::Time end, const machine::MarkerLog& markers) {
  const std::string recording = "the recording '" + settings_.file.string() + "'";
  if (span_.fps > 0) frames_ = FirstFrameAtOrAfter(span_.origin, end, span_.fps);
  bool sound_written = sound_ && !sound_failed_;
  if (sound_ && std::fclose(sound_) != 0) sound_written = false;
  sound_ = nullptr;
  // No stretch shorter than the plan allows, even where the run ended early.
  const double seconds = machine::UnitsToSeconds(end > span_.origin ? end - span_.origin : 0);
  const int most = plan_.shortest_seconds > 0 ? std::max(1, static_cast<int>(seconds / plan_.shortest_seconds))
                                              : plan_.stretches;
  cuts_ = CostCuts(markers.stretches(), span_.origin, end, FallingShares(std::min(plan_.stretches, most)));
  plan_.stretches = static_cast<int>(cuts_.size()) + 1;
  stretch_problems_.assign(static_cast<size_t>(plan_.stretches), std::nullopt);
  complete_.assign(static_cast<size_t>(plan_.stretches), 0);
  const bool stopped_before = StopSignalReceived();
  ChildProcess sound_encoder;
  Problem problem = sound_written ? StartSound(sound_encoder) : Problem("no room for its sound");
  if (!problem) {
    for (int i = 0; i < std::min(plan_.encoders, plan_.stretches); ++i)
      workers_.emplace_back([this] { EncodeStretches(); });
    problem = WaitForStretches(stopped_before);
    // The sound takes a few seconds and reads nothing that could hold it
    // up; after a stop it is ended as a stretch's encoder is.
    std::optional<std::chrono::steady_clock::time_point> sound_stop_asked;
    if (const int code = sound_encoder.Finish([&] { return KeepWaiting(sound_encoder, sound_stop_asked); });
        !problem && code != 0 && !sound_stop_asked)
      problem = settings_.ffmpeg + " stopped with exit code " + std::to_string(code) + " encoding the sound";
  }
  // After a stop, the stretches that were encoded whole from the start.
  const size_t whole = static_cast<size_t>(std::find(complete_.begin(), complete_.end(), 0) - complete_.begin());
  const bool cut_short = whole < complete_.size();
  if (!problem && cut_short && whole == 0) problem = "stopped before its first stretch was encoded";
  if (!problem) problem = Join(Pieces(whole), cut_short);
  RemoveFolder();
  if (problem) return *problem + ": " + recording + " is not complete";
  return std::nullopt;
}

void SplitRecording::RemoveFolder() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

}  // namespace host
