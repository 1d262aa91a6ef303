// The ranges of the number options and the show times as --help and the
// refusals write them, made from the range constants so the words cannot
// drift from the checks.
#pragma once
#include <cstdint>
#include <string>

#include "player/run_settings.h"

namespace host {

using player::ShowTimeText;
// "9", "-3.5": a number without trailing zeros.
std::string NumberText(double value);
// "0x220".
std::string GusBaseText(uint16_t base);
// "3840x2160".
std::string RecordSizeText(int width, int height);

// "from 1 to 16" and the like, for each ranged option.
std::string ScaleRangeText();
std::string GainRangeText();
std::string GusBaseRangeText();
std::string ShowTimeRangeText();
std::string RecordSizeRangeText();

}  // namespace host
