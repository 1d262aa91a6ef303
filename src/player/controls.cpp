#include "player/controls.h"

namespace player {
namespace {

constexpr ControlInfo kControls[] = {
    {Control::kPause, false, "pause and go on"},
    {Control::kBack, true, "seek back"},
    {Control::kForward, true, "seek forward"},
    {Control::kPreviousPart, false, "the previous part"},
    {Control::kNextPart, false, "the next part"},
    {Control::kRestart, false, "start the show again"},
    {Control::kVolumeUp, true, "volume up"},
    {Control::kVolumeDown, true, "volume down"},
    {Control::kMute, false, "sound off and on"},
    {Control::kEnd, false, "end the show"},
};

}  // namespace

std::span<const ControlInfo> Controls() { return kControls; }

const ControlInfo& Describe(Control control) {
  for (const ControlInfo& c : kControls) {
    if (c.control == control) return c;
  }
  return kControls[0];  // every enumerator is in the table
}

}  // namespace player
