#include "host/record/show_recorder.h"

namespace host {

ShowRecorder::ShowRecorder(const RecordSettings& settings, const RecordSpan& span)
    : recorder_(settings), span_(span) {
  if (settings.stretch_file) start_file_ = StretchStartFile(settings.file);
  if (span_.fps > 0) {
    first_rate_frame_ = next_rate_frame_ = FirstFrameAtOrAfter(span_.origin, span_.from, span_.fps);
    if (span_.to) end_rate_frame_ = FirstFrameAtOrAfter(span_.origin, *span_.to, span_.fps);
  }
}

bool ShowRecorder::WantsPicture(machine::Time frame_start, machine::Time frame_period) {
  frame_start_ = frame_start;
  if (span_.to && frame_start > *span_.to) return false;
  // A frame that starts within a few periods before the start may be the
  // one on screen there (a frame is completed about a period after it
  // starts; the margin covers timing changes).
  return frame_start >= span_.from || frame_start + 3 * frame_period >= span_.from;
}

void ShowRecorder::OnFrame(const machine::Frame& frame) {
  if (!frame_start_) return;
  const machine::Time start = *frame_start_;
  frame_start_.reset();
  if (span_.until && frame.time > *span_.until) return;
  if (span_.fps > 0) {
    OnRateFrame(frame);
  } else {
    OnTimedFrame(frame, start);
  }
}

void ShowRecorder::Send(const machine::Frame& frame, machine::Time shown_at) {
  if (recorder_.frames() == 0) recorder_.SetNominalFrameRate(frame.refresh_hz);
  recorder_.AddFrame(frame.pixels.data(), frame.width, frame.height, frame.width, shown_at);
}

void ShowRecorder::OnTimedFrame(const machine::Frame& frame, machine::Time start) {
  if (span_.to && start >= *span_.to) return;
  // A later stretch begins with the first frame that begins in it and
  // shows another picture than the one before (split_recording.h). A
  // recording from T begins with the picture on screen at T (the last one
  // completed by then); a frame whose scan was under way at T, or began
  // just then, is left out.
  const bool later_stretch = span_.from != span_.origin;
  const bool before = later_stretch ? start < span_.from : span_.from > 0 && start <= span_.from;
  if (before) {
    // A later stretch's frames continue those of the stretch before it,
    // whose last one may still be under way at its start.
    if (!frame.pixels.empty() && (later_stretch || frame.time <= span_.from)) held_ = frame;
    return;
  }
  if (!started_) {
    started_ = true;
    if (later_stretch) {
      // It begins at the first picture that differs from the one on screen,
      // at that frame's own time, as the whole recording has it.
      if (held_) recorder_.ContinueFrom(held_->pixels.data(), held_->width, held_->height, held_->width);
    } else if (held_) {
      Send(*held_, span_.origin);
    }
    held_.reset();
  }
  // A frame without a picture (no display layout) leaves the last one up.
  if (!frame.pixels.empty()) Send(frame, start);
}

void ShowRecorder::SendRateFramesBefore(machine::Time t) {
  if (!held_) return;
  while ((!end_rate_frame_ || next_rate_frame_ < *end_rate_frame_) &&
         FrameMoment(span_.origin, next_rate_frame_, span_.fps) < t) {
    if (recorder_.frames() == 0) recorder_.SetNominalFrameRate(span_.fps);
    recorder_.AddRateFrame(held_->pixels.data(), held_->width, held_->height, held_->width,
                           next_rate_frame_ - first_rate_frame_);
    ++next_rate_frame_;
  }
}

void ShowRecorder::OnRateFrame(const machine::Frame& frame) {
  if (frame.pixels.empty()) return;  // the last picture stays up
  // The moments before this frame was completed show the picture before it;
  // those before the run's first picture show that one.
  if (held_) SendRateFramesBefore(frame.time);
  held_ = frame;
  if (recorder_.frames() == 0 && span_.from == 0) SendRateFramesBefore(frame.time);
}

Problem ShowRecorder::Finish(machine::Time end, const machine::MarkerLog& /*markers*/) {
  if (span_.fps > 0) {
    SendRateFramesBefore(end);
  } else if (!started_ && held_ && span_.from == span_.origin) {
    Send(*held_, span_.origin);  // the run ended before another frame began
  }
  // A stretch the next one follows ends with its last picture; one whose
  // run ended before its end is the recording's last.
  Problem problem = recorder_.Finish(end, span_.to && end >= *span_.to);
  if (!problem && !start_file_.empty()) problem = WriteStart();
  return problem;
}

Problem ShowRecorder::Start() {
  if (!start_file_.empty()) {
    start_.open(start_file_);
    if (!start_) return "cannot write '" + start_file_.string() + "'";
  }
  return recorder_.Start();
}

Problem ShowRecorder::WriteStart() {
  std::optional<uint64_t> start_us;
  if (span_.fps > 0 && recorder_.frames() > 0) start_us = AudioStamp(first_rate_frame_, span_.fps);
  if (span_.fps == 0 && recorder_.first_picture_at())
    start_us = UnitsToMicroseconds(*recorder_.first_picture_at()) - UnitsToMicroseconds(span_.origin);
  if (start_us) {
    start_ << *start_us << "\n";
  } else {
    start_ << kNoStretchStart << "\n";
  }
  start_.close();
  if (!start_) return "cannot write '" + start_file_.string() + "'";
  return std::nullopt;
}

}  // namespace host
