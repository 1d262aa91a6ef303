/*
 * Turns the text of settings into checked values, words the refusals, and applies the clock and
 * the command line to a machine. The parsers report bad text as nullopt and print nothing; Refusal
 * joins a setting's name, its rule and the given text into one message. ConfigureRun checks
 * nothing itself and leaves the start time, the pause and the machine's name to its caller.
 */
#include "player/run_settings.h"

#include <cstdlib>

#include "machine/profile.h"
#include "player/cp437.h"

namespace player {

std::optional<double> ParseUnsignedDecimal(const std::string& text) {
  // strtod never throws; the digit rule keeps out "inf", "nan" and
  // hexadecimal floats.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.') || text == ".")
    return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

std::optional<double> ParseShowTime(const std::string& text) {
  double minutes = 0;
  std::string seconds_part = text;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    const std::string m = text.substr(0, colon);
    if (m.empty() || m.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    minutes = std::strtod(m.c_str(), nullptr);
    // A second colon stays in this part and is refused by the digit rule below. "1:15" gives 1 *
    // 60 + 15 = 75.
    seconds_part = text.substr(colon + 1);
  }
  const auto seconds = ParseUnsignedDecimal(seconds_part);
  if (!seconds) return std::nullopt;
  const double t = minutes * 60 + *seconds;
  // Exactly 3600 passes. A digit string too long for a double becomes infinity in strtod and is
  // refused here too.
  if (t > kLongestShowTime) return std::nullopt;
  return t;
}

std::optional<ClockTime> ParseClock(const std::string& text) {
  auto digit = [&text](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // The size test comes first because the fixed indexes here and in both lambdas rely on eight
  // characters being there.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!digit(i)) return std::nullopt;
  }
  // Works only on characters already known to be digits: "07" gives 0 * 10 + 7.
  auto two = [&text](size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
  const ClockTime t{two(0), two(3), two(6)};
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

std::string ShowTimeRange() { return "a show time from 0 to 60:00"; }

std::string ShowTimeRule() { return ShowTimeRange() + " in seconds or minutes:seconds, e.g. 30 or 1:15"; }

std::string ClockRule() { return "a time of day HH:MM:SS from 00:00:00 to 23:59:59"; }

std::string Quoted(const std::string& text) {
  // Counted in bytes: a text of 24 is shown whole, one of 25 as its first 24 and "...".
  constexpr size_t kShown = 24;
  return "'" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "'";
}

std::string Refusal(std::string_view name, const std::string& rule, const std::string& given) {
  return std::string(name) + ": use " + rule + ", not " + Quoted(given);
}

// An empty result means the profile was found, so a caller tests for a problem, not for success.
std::optional<std::string> MachineProblem(std::string_view name, const std::string& given) {
  if (machine::FindMachineProfile(given)) return std::nullopt;
  return "unknown " + std::string(name) + " '" + given + "': use 386, 486 or pentium";
}

std::string GivenTwice(std::string_view name) { return std::string(name) + " is given more than once"; }

void ConfigureRun(machine::Machine& pc, const RunSettings& settings) {
  pc.dos().SetClock(settings.clock.hour, settings.clock.minute, settings.clock.second);
  std::vector<std::string> words;
  for (const std::string& w : settings.words) words.push_back(ToCodePage437(w));
  pc.runtime().SetCommandLine(words);
}

}  // namespace player
