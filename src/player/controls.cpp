/*
 * Keeps the controls in one constant table and answers from it in three ways: the whole table as a
 * span, one row looked up by its enumerator, or the rows as aligned lines of help. The table lasts
 * as long as the program, so the spans and references handed out stay valid.
 */
#include "player/controls.h"

#include <algorithm>
#include <cstring>

namespace player {
namespace {

// The rows are not in the order of the enum, so an enumerator cannot serve as an index here. The
// "10 s" and "2 dB" are plain text and must be changed along with kSeekStep and kVolumeStep.
constexpr ControlInfo kControls[] = {
    {Control::kPause, false, "Space", "pause and go on"},
    {Control::kBack, true, "Left", "10 s back"},
    {Control::kForward, true, "Right", "10 s forward"},
    {Control::kPreviousPart, false, "Page Up", "the start of this part, or the one before"},
    {Control::kNextPart, false, "Page Down", "the start of the next part"},
    {Control::kRestart, false, "Home", "the show from its start"},
    {Control::kVolumeUp, true, "Up", "volume up 2 dB"},
    {Control::kVolumeDown, true, "Down", "volume down 2 dB"},
    {Control::kMute, false, "M", "sound off and on"},
    {Control::kLook, false, "L", "the next look of the picture"},
    {Control::kInsideView, false, "Tab", "the inside view beside the show"},
    {Control::kClip, false, "R", "mark a clip's start, then its end"},
    {Control::kFullScreen, false, "F, F11, Alt+Enter", "whole screen on and off"},
    {Control::kScreenshot, false, "F12", "save the picture shown"},
    {Control::kHelp, false, "?, F1", "this help on and off"},
    {Control::kEnd, false, "Esc", "end the show"},
};

}  // namespace

std::span<const ControlInfo> Controls() { return kControls; }

const ControlInfo& Describe(Control control) {
  for (const ControlInfo& c : kControls) {
    if (c.control == control) return c;
  }
  return kControls[0];  // every enumerator is in the table
}

std::vector<std::string> HelpLines() {
  size_t width = 0;
  for (const ControlInfo& c : kControls) width = std::max(width, std::strlen(c.keys));
  std::vector<std::string> lines;
  for (const ControlInfo& c : kControls) {
    std::string line = c.keys;
    // The longest keys text, "F, F11, Alt+Enter", has 17 characters, so each description starts
    // after 19.
    line.resize(width + 2, ' ');
    lines.push_back(line + c.what);
  }
  return lines;
}

}  // namespace player
