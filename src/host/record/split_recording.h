// --record on several cores: the recording is cut into stretches that
// separate encoders encode at the same time, each in a process of its own
// that replays the run to its stretch (the run is deterministic, so every
// frame is the one the whole run gives), and joined without re-encoding.
//
// This run itself composes no picture: it runs ahead (the whole show takes
// it a fraction of a second) and writes the sound, which one more encoder
// encodes in one piece while the stretches are encoded (no gap or doubled
// sample at a join). Once it has ended, its parts and end place the cuts
// (stretch_cost.h) and the stretches start. A stretch of the program's own frame times
// begins with the first frame that begins at or after its nominal start and
// shows a new picture (record_span.h), so the join lies at a picture's time,
// every frame keeps its exact time stamp and no picture is doubled; each
// stretch's process notes where that is, and the join takes it from there.
// The stretches go into a folder beside the video, removed at the end.
#pragma once
#include <atomic>
#include <chrono>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/cli/options.h"
#include "host/record/child_process.h"
#include "host/record/record_span.h"
#include "host/record/recording.h"
#include "host/record/stretch_plan.h"
#include "host/record/video_recorder.h"

namespace host {

class SplitRecording final : public Recording {
 public:
  // `plan` says how many stretches at most and how many encoders at a time.
  SplitRecording(const Options& options, const RecordSettings& settings, const RecordSpan& span, StretchPlan plan);
  ~SplitRecording() override;
  SplitRecording(const SplitRecording&) = delete;
  SplitRecording& operator=(const SplitRecording&) = delete;

  Problem Start() override;
  Problem Finish(machine::Time end, const machine::MarkerLog& markers) override;
  uint64_t frames() const override { return frames_; }

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& /*frame*/) override {}
  void OnSound(const int16_t* left_right, size_t frames) override;

  // The stretches' nominal starts after the first.
  const std::vector<machine::Time>& cuts() const { return cuts_; }

 private:
  std::vector<std::string> StretchArguments(size_t index) const;
  std::filesystem::path StretchFile(size_t index) const;
  void EncodeStretches();  // one worker's loop
  Problem StartSound(ChildProcess& encoder) const;
  // Asked while a worker waits for its stretch's process.
  bool KeepWaiting(ChildProcess& encoder, std::optional<std::chrono::steady_clock::time_point>& asked) const;
  Problem WaitForStretches(bool stopped_before);
  // A stretch that holds pictures, and where in the video it begins.
  struct Piece {
    size_t stretch;
    uint64_t start_us;
  };
  // Those of the first `whole` stretches.
  std::vector<Piece> Pieces(size_t whole) const;
  Problem Join(const std::vector<Piece>& pieces, bool cut_short);
  void RemoveFolder();

  Options options_;
  RecordSettings settings_;
  RecordSpan span_;
  StretchPlan plan_;
  std::vector<machine::Time> cuts_;
  std::filesystem::path folder_;
  std::FILE* sound_ = nullptr;  // the sound as 16-bit stereo frames
  bool sound_failed_ = false;
  uint64_t sound_frames_to_skip_ = 0;
  uint64_t frames_ = 0;
  std::vector<std::thread> workers_;
  std::atomic<size_t> next_stretch_{0};
  std::atomic<size_t> stretches_done_{0};
  std::atomic<bool> give_up_{false};
  // Each written by the worker of its stretch.
  std::vector<Problem> stretch_problems_;
  std::vector<char> complete_;  // encoded to its end, not stopped
};

}  // namespace host
