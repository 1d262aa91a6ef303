// The controls of a watched run, as video players have them, and what
// each face's keys or buttons send. Their effects are the watch session's
// (player/watch_session.h); a face only decides which of its keys is which.
// The table here, with the keys named as a person reads them, is what the
// help overlay, the page's help and the README's table of keys show.
#pragma once
#include <span>
#include <string>
#include <vector>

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
  kLook,          // the next look of the picture (player/look/look.h)
  kFullScreen,    // the whole screen on and off
  kScreenshot,    // save the picture shown
  kHelp,          // the keys and what they do, on and off
  kEnd,           // end the show as the program's own Esc does, at any moment
  kInsideView,    // the inside view beside the show, on and off
  kClip,          // mark a clip's start, then its end (the face writes it)
};

constexpr double kSeekStep = 10.0;    // seconds of show time
constexpr double kVolumeStep = 2.0;   // dB
constexpr double kMinVolume = -40.0;  // dB; the most is 0 dB

struct ControlInfo {
  Control control;
  bool repeats;      // a held key sends it again
  const char* keys;  // the keys that send it, as the help names them
  const char* what;  // what it does, for the help
};

// Every control with its facts, in the order the help lists them.
std::span<const ControlInfo> Controls();
const ControlInfo& Describe(Control control);
// The help as lines of text: each control's keys, padded to one column,
// then what it does ("Space              pause and go on").
std::vector<std::string> HelpLines();

}  // namespace player
