// The recording --record asks for: its settings and stretch from the
// options, with one encoder or, where there are cores for it, stretches
// encoded side by side.
#pragma once
#include <memory>

#include "host/cli/options.h"
#include "host/record/recording.h"
#include "host/record/record_span.h"
#include "host/record/video_recorder.h"

namespace host {

RecordSettings RecordSettingsFor(const Options& options, int audio_rate);
RecordSpan RecordSpanFor(const Options& options);

// `expected_end_seconds`: the show time the run should reach.
std::unique_ptr<Recording> MakeRecording(const Options& options, int audio_rate, double expected_end_seconds);

}  // namespace host
