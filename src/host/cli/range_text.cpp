#include "host/cli/range_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/cli/options.h"

namespace host {

std::string ShowTimeText(double seconds) {
  // Thousandths, the finest a show time is given in, rounded once.
  const long long thousandths = std::llround(std::max(0.0, seconds) * 1000);
  const long long whole = thousandths / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  std::string shown = text;
  if (const long long fraction = thousandths % 1000; fraction != 0) {
    std::snprintf(text, sizeof text, ".%03lld", fraction);
    std::string digits = text;
    while (digits.back() == '0') digits.pop_back();
    shown += digits;
  }
  return shown;
}

std::string NumberText(double value) {
  char text[32];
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
  std::snprintf(step, sizeof step, "0x%x", static_cast<unsigned>(kGusBaseStep));
  return "from " + GusBaseText(kLowestGusBase) + " to " + GusBaseText(kHighestGusBase) + " in steps of " + step;
}

std::string ShowTimeRangeText() { return "from 0 to " + ShowTimeText(kLongestShowTime); }

std::string RecordSizeRangeText() {
  return "from " + RecordSizeText(kMinRecordWidth, kMinRecordHeight) + " up to " +
         RecordSizeText(kMaxRecordWidth, kMaxRecordHeight);
}

}  // namespace host
