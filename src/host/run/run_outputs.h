// The files one run writes, from the start of the run to its end: DOS
// standard output, the trace, the PNG captures, the WAV, the video and the
// report.
//
// Everything is opened before the program starts, so that a file that
// cannot be written ends the run at once (exit 2) with the files this
// opened removed again. However the program ends (its own end, Esc, a
// run-time error, a stop request), Finish completes every output, says in
// one line each what could not be completed, and writes the report last,
// with the run's final exit code; a capture or video that could not be
// completed turns an exit code of 0 into 1.
#pragma once
#include <memory>
#include <optional>

#include "host/audio/audio_output.h"
#include "host/run/file_output.h"
#include "host/record/frame_capture.h"
#include "host/cli/options.h"
#include "host/run/output_file.h"
#include "host/run/port_trace.h"
#include "host/cli/problem.h"
#include "host/run/report.h"
#include "host/record/recording.h"
#include "machine/machine.h"

namespace host {

class RunOutputs {
 public:
  static constexpr int kCannotWrite = 2;     // an output that cannot be opened
  static constexpr int kNotCompleted = 1;    // an output that could not be completed
  static constexpr int kNothingToRecord = 2; // --from at or past the run's end: a mistake of the command line

  explicit RunOutputs(const Options& options) : options_(options) {}
  ~RunOutputs();  // removes what it created if the run never ran
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Opens DOS standard output (and hands it to DOS), the trace and the
  // report, and sets up the PNG captures.
  Problem OpenFiles(machine::Machine& pc);
  // Opens the WAV and starts the video recorder on `audio`. Call after
  // the stop-request watch is in place (the recorder starts ffmpeg).
  Problem StartRecordings(AudioOutput& audio);

  PortTrace* trace() { return trace_.get(); }
  FrameCapture* capture() { return capture_.get(); }
  Recording* recorder() { return recorder_.get(); }

  // After the program has ended: completes every output and returns the
  // run's exit code. `facts` are the report's (its exit code is set here).
  int Finish(machine::Machine& pc, AudioOutput& audio, const machine::ProgramTerminated& end, RunFacts facts);

 private:
  const Options& options_;
  bool started_ = false;  // the program has run, so what was opened stays
  OutputFile stdout_file_;
  std::unique_ptr<FileOutput> stdout_device_;
  OutputFile trace_file_;
  std::unique_ptr<PortTrace> trace_;
  OutputFile report_file_;
  std::unique_ptr<FrameCapture> capture_;
  std::unique_ptr<Recording> recorder_;
};

}  // namespace host
