// --record: the video card's frames and the run's sound into the video
// recorder, for the stretch of the run the recording keeps (record_span.h).
// In the program's own frame times each picture is stamped with the time
// its frame began (the retrace before it, or the moment a mode set
// restarted the beam), which is when its lines were on the monitor; at a
// constant rate each video frame takes the picture on screen at its moment.
#pragma once
#include <filesystem>
#include <fstream>
#include <optional>

#include "host/record/recording.h"
#include "host/record/record_span.h"
#include "host/record/video_recorder.h"
#include "machine/frame_sink.h"

namespace host {

class ShowRecorder final : public Recording {
 public:
  ShowRecorder(const RecordSettings& settings, const RecordSpan& span);

  Problem Start() override;
  Problem Finish(machine::Time end, const machine::MarkerLog& markers) override;
  uint64_t frames() const override { return recorder_.frames(); }

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& frame) override;
  void OnSound(const int16_t* left_right, size_t frames) override { recorder_.AddSound(left_right, frames); }

 private:
  void OnTimedFrame(const machine::Frame& frame, machine::Time start);
  void OnRateFrame(const machine::Frame& frame);
  void Send(const machine::Frame& frame, machine::Time shown_at);
  // Constant rate: the frames whose moments come before `t`, showing the
  // current picture.
  void SendRateFramesBefore(machine::Time t);
  // A stretch's start (StretchStartFile), for the join.
  Problem WriteStart();

  VideoRecorder recorder_;
  RecordSpan span_;
  std::optional<machine::Time> frame_start_;  // of the frame being scanned
  // The last picture completed before the recording's start: the one on
  // screen there. At a constant rate: the picture on screen now.
  std::optional<machine::Frame> held_;
  bool started_ = false;
  uint64_t next_rate_frame_ = 0;
  uint64_t first_rate_frame_ = 0;
  std::optional<uint64_t> end_rate_frame_;
  std::filesystem::path start_file_;  // a stretch's, or empty
  std::ofstream start_;
};

}  // namespace host
