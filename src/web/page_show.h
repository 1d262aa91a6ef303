// The show in the page: one machine per run, the program on it, the picture
// to the canvas and the sound to Web Audio at the show's own pace, and the
// page's controls. Seeking back replays the show on a fresh machine up to
// the asked time without composing a picture (as the native seek does);
// seeking forward runs on from where the show is, the same way, which ends
// in the same state.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/time.h"

namespace web {

struct PageSettings {
  std::string machine = "486";
  int clock_hour = 12, clock_minute = 0, clock_second = 0;  // the DOS clock at start
  std::vector<std::string> words;                           // the DOS command line, UTF-8
  double audio_rate = 48000;                                // the audio context's
  double start_seconds = 0;  // an exact replay to this show time before anything is shown
  bool paused = false;       // hold the picture at the start time
};

enum class Control : int {
  kPause = 1,         // pause and go on
  kSeek = 2,          // value: seconds from now, either way
  kNextPart = 3,      // to the start of the next part
  kPreviousPart = 4,  // to the start of this part, or of the one before
  kKey = 5,           // value: a make code for the program (break follows)
  kEnd = 6,           // Esc: the program's own exit
};

// Queued from the browser while the show waits; taken at its next pacing
// point.
void QueueControl(Control control, double value);

// Composes the song into the DOS folder while the page waits for its
// click, so that the first run starts at once (it composes it otherwise).
void PrepareShow();

// Runs the show to its end (Esc, the end of the sequence, a run-time error)
// and returns its exit code; 2 for settings that name no machine.
int RunPageShow(const PageSettings& settings);

}  // namespace web
