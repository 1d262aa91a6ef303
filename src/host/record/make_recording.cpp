#include "host/record/make_recording.h"

#include "host/record/replay_command.h"
#include "host/record/show_recorder.h"
#include "host/record/split_recording.h"
#include "host/record/stretch_plan.h"
#include "player/inside_view/inside_view.h"

namespace host {

RecordSettings RecordSettingsFor(const Options& options, int audio_rate) {
  RecordSettings s;
  s.file = *options.record;
  s.container = ContainerForName(s.file).value_or(VideoContainer::kMp4);
  s.width = options.record_width;
  s.height = options.record_height;
  s.quality = options.record_high_quality ? RecordQuality::kHigh : RecordQuality::kStandard;
  s.look = options.look;
  if (options.record_view) {
    s.aspect_width = player::InsideView::kBesideWidth;
    s.aspect_height = player::InsideView::kBesideHeight;
  }
  s.audio_rate = audio_rate;
  s.fps = options.record_fps;
  if (options.record_stretch) {
    // One stretch of a recording encoded side by side: its video alone.
    s.stretch_file = true;
    s.audio_rate = 0;
    s.threads = options.record_stretch->threads;
  }
  s.origin = RecordSpanFor(options).origin;
  return s;
}

RecordSpan RecordSpanFor(const Options& options) {
  RecordSpan span;
  span.fps = options.record_fps;
  if (options.until_seconds) span.until = machine::SecondsToUnits(*options.until_seconds);
  if (options.record_stretch) {
    span.origin = options.record_stretch->origin;
    span.from = options.record_stretch->from;
    span.to = options.record_stretch->to;
  } else if (options.from_seconds) {
    span.origin = span.from = machine::SecondsToUnits(*options.from_seconds);
  }
  return span;
}

std::unique_ptr<Recording> MakeRecording(const Options& options, int audio_rate, double expected_end_seconds) {
  const RecordSettings settings = RecordSettingsFor(options, audio_rate);
  const RecordSpan span = RecordSpanFor(options);
  if (!options.record_stretch && !options.play && !ReplayProgram().empty()) {
    const double seconds = expected_end_seconds - machine::UnitsToSeconds(span.origin);
    const StretchPlan plan = PlanStretches(AvailableCores(), seconds, settings.width, settings.height);
    if (plan.stretches > 1)
      return std::make_unique<SplitRecording>(options, settings, span, plan);
  }
  return std::make_unique<ShowRecorder>(settings, span);
}

}  // namespace host
