#include "player/listen_settings.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "player/controls.h"

namespace player {

std::string FormatListenSettings(const ListenSettings& s) {
  std::ostringstream out;
  out << "volume_db " << static_cast<int>(std::lround(s.volume_db)) << "\nmuted " << (s.muted ? 1 : 0) << "\n";
  return out.str();
}

ListenSettings ParseListenSettings(const std::string& text) {
  ListenSettings s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    long value = 0;
    if (!(fields >> name >> value)) continue;
    std::string rest;
    if (fields >> rest) continue;  // "volume_db -6 x": not a setting
    if (name == "volume_db") {
      const double stepped = std::round(static_cast<double>(value) / kVolumeStep) * kVolumeStep;
      s.volume_db = std::clamp(stepped, kMinVolume, 0.0);
    } else if (name == "muted" && (value == 0 || value == 1)) {
      s.muted = value == 1;
    }
  }
  return s;
}

}  // namespace player
