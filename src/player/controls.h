// The controls of a watched run, as video players have them, and what
// each face's keys or buttons send. Their effects are the watch session's
// (player/watch_session.h); a face only decides which of its keys is which.
#pragma once
#include <span>

namespace player {

enum class Control {
  kPause,         // pause and go on
  kBack,          // kSeekStep back
  kForward,       // kSeekStep forward
  kPreviousPart,  // the start of this part, or of the one before
  kNextPart,      // the start of the next part
  kRestart,       // the show from its start
  kVolumeUp,      // kVolumeStep louder
  kVolumeDown,    // kVolumeStep softer
  kMute,          // sound off and on
  kEnd,           // end the show as the program's own Esc does, at any moment
};

constexpr double kSeekStep = 10.0;    // seconds of show time
constexpr double kVolumeStep = 2.0;   // dB
constexpr double kMinVolume = -40.0;  // dB; the most is 0 dB

struct ControlInfo {
  Control control;
  bool repeats;      // a held key sends it again
  const char* what;  // for a help text
};

// Every control with its facts, in the order a help text lists them.
std::span<const ControlInfo> Controls();
const ControlInfo& Describe(Control control);

}  // namespace player
