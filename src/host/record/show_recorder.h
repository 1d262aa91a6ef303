// --record: the video card's frames and the run's sound into the video
// recorder. Each picture is stamped with the time its frame began (the
// retrace before it, or the moment a mode set restarted the beam), which is
// when its lines were on the monitor.
#pragma once
#include <optional>

#include "host/audio/sound_sink.h"
#include "host/record/video_recorder.h"
#include "machine/frame_sink.h"

namespace host {

class ShowRecorder final : public machine::FrameSink, public SoundSink {
 public:
  explicit ShowRecorder(const RecordSettings& settings) : recorder_(settings) {}

  Problem Start() { return recorder_.Start(); }
  Problem Finish(machine::Time end) { return recorder_.Finish(end); }
  uint64_t frames() const { return recorder_.frames(); }

  bool WantsPicture(machine::Time frame_start, machine::Time /*frame_period*/) override {
    frame_start_ = frame_start;
    return true;
  }
  void OnFrame(const machine::Frame& frame) override {
    // A frame without a picture (no display layout) leaves the last one up.
    if (!frame_start_ || frame.pixels.empty()) return;
    if (recorder_.frames() == 0) recorder_.SetNominalFrameRate(frame.refresh_hz);
    recorder_.AddFrame(frame.pixels.data(), frame.width, frame.height, frame.width, *frame_start_);
    frame_start_.reset();
  }
  void OnSound(const int16_t* left_right, size_t frames) override { recorder_.AddSound(left_right, frames); }

 private:
  VideoRecorder recorder_;
  std::optional<machine::Time> frame_start_;
};

}  // namespace host
