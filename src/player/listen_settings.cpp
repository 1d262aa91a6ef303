#include "player/listen_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "player/controls.h"

namespace player {
namespace {

// The words of one line, split at blanks. (Not through iostreams: the page
// would carry their locale machinery, a third of its weight, for this.)
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole word as a whole number ("-6", "+2"), or nothing.
bool ReadWhole(std::string_view word, long& value) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::string FormatListenSettings(const ListenSettings& s) {
  return "volume_db " + std::to_string(static_cast<int>(std::lround(s.volume_db))) + "\nmuted " + (s.muted ? "1" : "0") +
         "\n";
}

ListenSettings ParseListenSettings(const std::string& text) {
  ListenSettings s;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::vector<std::string_view> words = Words(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    long value = 0;
    // "volume_db -6": a name and a whole number, nothing more.
    if (words.size() != 2 || !ReadWhole(words[1], value)) continue;
    if (words[0] == "volume_db") {
      const double stepped = std::round(static_cast<double>(value) / kVolumeStep) * kVolumeStep;
      s.volume_db = std::clamp(stepped, kMinVolume, 0.0);
    } else if (words[0] == "muted" && (value == 0 || value == 1)) {
      s.muted = value == 1;
    }
  }
  return s;
}

}  // namespace player
