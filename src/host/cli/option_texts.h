// The command line as CLI11 leaves it: each option's value as the user
// typed it, and whether it was given at all, before any value is checked.
// Registration fills it, conversion reads it into Options.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/cli/options.h"

namespace host {

struct OptionTexts {
  // A value option that was given holds its text, an empty one included:
  // "--wav ''" is a mistake, not a missing option.
  std::optional<std::string> scale, gain, dir, clock, until, start, frames;
  std::optional<std::string> dos_stdout, trace, report, music, play, wav, gus_base;
  std::optional<std::string> record, record_size, record_quality, record_view, look;
  std::optional<std::string> from, record_fps;
  // Hidden: for the processes a recording or a clip starts, not for people.
  std::optional<std::string> record_stretch;
  std::vector<std::string> scan_codes;
  std::vector<std::string> keys, screenshots;
  bool no_gus = false;
};

}  // namespace host
