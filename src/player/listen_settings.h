// The settings a person's next run starts from: volume and mute. The core
// holds them and their text form; a face keeps the text where it can
// (the window in a file under $XDG_STATE_HOME, the page in local storage).
#pragma once
#include <string>

namespace player {

struct ListenSettings {
  double volume_db = 0;  // kMinVolume..0, in kVolumeStep steps
  bool muted = false;
};

// "volume_db -6\nmuted 0\n": one setting a line, readable and mendable.
std::string FormatListenSettings(const ListenSettings& s);
// Reads what FormatListenSettings wrote. A missing, unknown or broken line
// leaves that setting at its default; a volume out of range is brought
// into it, so a mangled file never starts a run at a volume nobody chose.
ListenSettings ParseListenSettings(const std::string& text);

}  // namespace player
