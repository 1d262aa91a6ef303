// The progress bar of a headless run on standard error: share of the show,
// show time, speed against real time, time left; or, for the module player,
// a status line: order, pattern, row and time. Quiet when standard error is
// not a terminal, and for runs that end within a second.
#pragma once
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/sequence_length.h"
#include "machine/machine.h"

namespace host {

class ProgressBar {
 public:
  // What to draw at a moment of the run (show and host seconds); `final`
  // for the last line, drawn when the run ends.
  using LineMaker = std::function<std::string(double show_seconds, double host_seconds, bool final)>;

  // `expected_seconds`: the show time the run is expected to reach.
  ProgressBar(machine::Machine& pc, double expected_seconds, bool enabled);
  ProgressBar(machine::Machine& pc, LineMaker line, bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  void Finish();

 private:
  static void OnEvent(void* self, machine::Time due);
  void Update(bool final);

  machine::Machine& pc_;
  LineMaker line_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  machine::EventHook event_;
};

// The show time a run reaches, known before it starts: the part sequence's
// length for the DOS command line (code page 437 words), or `until` when
// that comes first.
double ExpectedShowSeconds(const std::vector<std::string>& dos_words, std::optional<double> until);
// A length of the sequence in seconds of show time.
double LengthSeconds(const SequenceLength& length);

// The line drawn for a state of the run (kept apart for tests).
std::string ProgressLine(double show_seconds, double expected_seconds, double host_seconds, int width);
// The last row the module player started, from its row markers:
// "order 2  pattern 7  row 16", or "before the first row".
std::string RowText(const machine::MarkerLog& markers);
// The module player's status as fast as the host can: that row, the time
// and the speed.
std::string PlayStatusLine(const machine::MarkerLog& markers, double show_seconds, double host_seconds);

}  // namespace host
