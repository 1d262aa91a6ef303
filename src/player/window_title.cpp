/*
 * Turns show time, part and control state into short display strings and file names, keeping
 * nothing between calls. PositionAt starts a ShowPosition from the marker log, and WindowTitle and
 * PositionLine format it, sharing TimeAgainstTotal for the clock. A zero total, part count or part
 * number drops its piece of the text. Negative times come out as zero.
 */
#include "player/window_title.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace player {

ShowPosition PositionAt(double seconds, const machine::MarkerLog& markers) {
  ShowPosition at;
  at.seconds = seconds;
  // With no current part the number stays 0, which PartText and PositionLine test for.
  if (const machine::MarkedStretch* part = markers.current()) {
    // The count of logged stretches serves as the number, so it fits only while the current part
    // is the latest one.
    at.part_number = static_cast<int>(markers.stretches().size());
    at.part_name = part->name;
  }
  return at;
}

std::string ReadablePartName(const std::string& marked) {
  std::string name = marked;
  const std::string suffix = "Part";
  // Strictly longer, so a name that is just "Part" is kept whole instead of emptied.
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  std::string readable;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Only a capital after a lower-case letter gets a space, so a run of capitals stays together.
    const bool word_starts = i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]));
    if (word_starts) readable += ' ';
    readable += name[i];
  }
  return readable;
}

std::string ClockText(double seconds) {
  // Truncates: 62.9 gives "1:02". Minutes never roll into hours: 3700 gives "61:40".
  const long s = static_cast<long>(std::max(0.0, seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

std::string TimeAgainstTotal(const ShowPosition& at) {
  std::string text = ClockText(at.seconds);
  if (at.total > 0) text += " / " + ClockText(at.total);
  return text;
}

std::string PartText(const ShowPosition& at) {
  if (at.part_number <= 0) return "";
  std::string text = std::to_string(at.part_number);
  if (at.part_count > 0) text += "/" + std::to_string(at.part_count);
  if (!at.part_name.empty()) text += " " + ReadablePartName(at.part_name);
  return text;
}

std::string WindowTitle(const ShowPosition& at, bool sound, bool paused) {
  const std::string separator = " \u00b7 ";
  std::string title;
  if (const std::string part = PartText(at); !part.empty()) title = part + separator;
  title += TimeAgainstTotal(at);
  if (paused) title += separator + "paused";
  if (!sound) title += separator + "no sound";
  return title + separator + "beatflash";
}

std::string PositionLine(const ShowPosition& at) {
  std::string line = TimeAgainstTotal(at);
  if (at.part_number > 0) {
    line += "  part " + std::to_string(at.part_number);
    if (at.part_count > 0) line += " of " + std::to_string(at.part_count);
  }
  return line;
}

std::string VolumeLine(double db, bool muted) {
  if (muted) return "muted";
  return "volume " + std::to_string(static_cast<int>(std::lround(db))) + " dB";
}

std::string FullScreenLine(bool full_screen) { return full_screen ? "full screen" : "window"; }

std::string ScreenshotLine(const std::string& saved_name) {
  return saved_name.empty() ? "no picture saved" : "saved " + saved_name;
}

std::string ScreenshotName(double show_seconds) {
  // Rounding before the split lets a carry reach the minutes: 59.996 is 6000 hundredths, hence
  // "01m00.00s".
  const long hundredths = std::lround(std::max(0.0, show_seconds) * 100);
  char buf[48];
  std::snprintf(buf, sizeof buf, "beatflash-%02ldm%02ld.%02lds.png", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return buf;
}

std::string ClipTimeText(double seconds) {
  // 62.5 becomes 625 tenths: 625 / 600 = 1 minute, 25 / 10 = 2 seconds, 5 tenths.
  const long long tenths = std::llround(std::max(0.0, seconds) * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%02lldm%02lld.%llds", tenths / 600, tenths % 600 / 10, tenths % 10);
  return text;
}

std::string ClipStartLine(double seconds) { return "clip from " + ClipTimeText(seconds) + ": R again to end it"; }

std::string ClipWritingLine(double from_seconds, double to_seconds) {
  return "writing the clip " + ClipTimeText(from_seconds) + "-" + ClipTimeText(to_seconds) + "...";
}

}  // namespace player
