/*
 * Formats the show time for people to read, in whole seconds for the title and in hundredths for
 * file names, with negative times shown as zero.
 */
#include "host/window_title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

std::string WindowTitle(double show_seconds, const std::string& part) {
  const int s = static_cast<int>(std::max(0.0, show_seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "beatflash  %d:%02d", s / 60, s % 60);
  return part.empty() ? std::string(buf) : buf + ("  " + part);
}

std::string ScreenshotName(double show_seconds) {
  // Rounding before the split lets the carry reach the minutes: 59.999 s becomes 6000 hundredths,
  // so 01m00.00s.
  const long hundredths = std::lround(std::max(0.0, show_seconds) * 100);
  char buf[48];
  std::snprintf(buf, sizeof buf, "beatflash-%02ldm%02ld.%02lds.png", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return buf;
}

}  // namespace host
