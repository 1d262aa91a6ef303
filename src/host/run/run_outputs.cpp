#include "host/run/run_outputs.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "player/cp437.h"
#include "player/run_settings.h"
#include "host/record/make_recording.h"
#include "host/run/progress.h"

namespace host {
RunOutputs::~RunOutputs() {
  if (started_) return;
  stdout_file_.Discard();
  trace_file_.Discard();
  report_file_.Discard();
}

Problem RunOutputs::OpenFiles(machine::Machine& pc) {
  if (options_.dos_stdout) {
    if (Problem p = stdout_file_.Open(*options_.dos_stdout, "--dos-stdout")) return p;
    stdout_device_ = std::make_unique<FileOutput>(stdout_file_);
    pc.dos().SetStdout(stdout_device_.get());
  }
  if (options_.trace) {
    if (Problem p = trace_file_.Open(*options_.trace, "--trace")) return p;
    trace_ = std::make_unique<PortTrace>(trace_file_);
  }
  if (options_.report) {
    if (Problem p = report_file_.Open(*options_.report, "--report")) return p;
  }
  if (options_.frames_dir || !options_.screenshots.empty()) {
    std::vector<Screenshot> shots;
    for (const ScreenshotRequest& s : options_.screenshots) shots.push_back({s.at_seconds, s.file});
    capture_ = std::make_unique<FrameCapture>(options_.frames_dir, std::move(shots));
  }
  return std::nullopt;
}

Problem RunOutputs::StartRecordings(AudioOutput& audio) {
  if (options_.wav) {
    if (Problem p = audio.RecordWav(*options_.wav)) return p;
  }
  if (options_.record) {
    std::vector<std::string> dos_words;
    for (const std::string& w : options_.words) dos_words.push_back(player::ToCodePage437(w));
    recorder_ = MakeRecording(options_, AudioOutput::kWavRate, ExpectedShowSeconds(dos_words, options_.until_seconds));
    if (Problem p = recorder_->Start()) {
      recorder_.reset();
      audio.DiscardWav();
      return p;
    }
    audio.AddSoundSink(recorder_.get());
  }
  started_ = true;
  return std::nullopt;
}

int RunOutputs::Finish(machine::Machine& pc, AudioOutput& audio, const machine::ProgramTerminated& end,
                       RunFacts facts) {
  started_ = true;
  int exit_code = end.exit_code;
  auto not_completed = [&](const Problem& problem) {
    if (!problem) return;
    PrintMessage(*problem);
    if (exit_code == 0) exit_code = kNotCompleted;
  };
  // The sound first: its last frames go to the video too.
  not_completed(audio.Finish());
  if (capture_) not_completed(capture_->Finish(pc.now()));
  if (recorder_) {
    const Problem problem = recorder_->Finish(pc.now(), pc.markers());
    const double end_seconds = machine::UnitsToSeconds(pc.now());
    if (options_.from_seconds && end_seconds <= *options_.from_seconds) {
      // The run ended before the video would start: no video of nothing
      // is left behind, and the run says why.
      std::error_code ignored;
      std::filesystem::remove(*options_.record, ignored);
      PrintMessage("--from " + player::ShowTimeText(*options_.from_seconds) + " is past the run's end at " +
                   player::ShowTimeText(end_seconds) + ": nothing to record, no video written");
      if (exit_code == 0) exit_code = kNothingToRecord;
    } else if (problem) {
      not_completed(problem);
    } else if (!options_.quiet) {
      char line[64];
      const double from = options_.from_seconds.value_or(0);
      std::snprintf(line, sizeof line, " (%.1f s of show, %llu frames)", end_seconds - from,
                    static_cast<unsigned long long>(recorder_->frames()));
      PrintMessage("recorded " + ShownPath(*options_.record) + line);
    }
  }
  if (trace_) not_completed(trace_file_.Close());
  // DOS wrote each piece through to the file; a failed write was the
  // program's own write fault.
  if (stdout_device_) stdout_file_.Close();
  if (end.runtime_error != 0) PrintMessage("run-time error " + std::to_string(end.runtime_error));
  if (options_.report) {
    facts.exit_code = exit_code;
    // The report says how the run ended, so a failed report does not
    // change the code it holds; it still makes the run's exit code 1.
    not_completed(WriteReport(report_file_, BuildReport(pc, facts)));
  }
  return exit_code;
}

}  // namespace host
