/*
 * Words the number options' values and ranges. Each range function joins the range constants
 * through the matching value function, so a changed constant changes the text with it.
 */
#include "host/cli/range_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/cli/options.h"

namespace host {

std::string NumberText(double value) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits: 9.0 gives "9", -3.5 gives "-3.5".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string GusBaseText(uint16_t base) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%03x", base);
  return text;
}

std::string RecordSizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string ScaleRangeText() { return "from 1 to " + std::to_string(kMaxScale); }

std::string GainRangeText() { return "from " + NumberText(kMinGainDb) + " to " + NumberText(kMaxGainDb); }

std::string GusBaseRangeText() {
  char step[16];
  // The step is not padded, unlike a base, which GusBaseText fills to three digits.
  std::snprintf(step, sizeof step, "0x%x", static_cast<unsigned>(kGusBaseStep));
  return "from " + GusBaseText(kLowestGusBase) + " to " + GusBaseText(kHighestGusBase) + " in steps of " + step;
}

std::string ShowTimeRangeText() { return "from 0 to " + ShowTimeText(kLongestShowTime); }

std::string RecordSizeRangeText() {
  return "from " + RecordSizeText(kMinRecordWidth, kMinRecordHeight) + " up to " +
         RecordSizeText(kMaxRecordWidth, kMaxRecordHeight);
}

}  // namespace host
