/*
 * Formats seconds as minutes, seconds and tenths, with negative times taken as zero.
 */
#include "player/clip_maker.h"

#include <cmath>
#include <cstdio>

namespace host {

std::string ClipTimeText(double seconds) {
  // Rounding to tenths before splitting carries properly: 59.97 becomes 600 tenths, "01m00.0s".
  const long long tenths = std::llround(std::max(0.0, seconds) * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%02lldm%02lld.%llds", tenths / 600, tenths % 600 / 10, tenths % 10);
  return text;
}

}  // namespace host
