// The settings of a run as a page's address gives them:
//   ?t=T&paused=1&args=WORDS&machine=386|486|pentium&clock=HH:MM:SS
// read with the checks and the words of the command line's options
// (player/run_settings.h). Names the page does not know are left to
// others (a link may carry more); each known one may appear once.
#pragma once
#include <string>
#include <string_view>

#include "player/run_settings.h"

namespace player {

struct AddressSettings {
  RunSettings settings;
  std::string problem;  // empty when the settings can start a run
};

// `query` is the address's query, with or without its '?', still
// percent-encoded; `local_time` is the clock's default (the viewer's time
// of day).
AddressSettings SettingsFromQuery(std::string_view query, const ClockTime& local_time);

}  // namespace player
