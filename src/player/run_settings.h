// The settings a run starts from, whichever face starts it: the command
// line's options and the page's address give the same settings, read by
// the same checks, refused with the same words (only the name of the
// setting differs: "--start" on the command line, "t" in the address).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace player {

struct ClockTime {
  int hour = 0, minute = 0, second = 0;
};

struct RunSettings {
  double start_seconds = 0;        // watched from this show time (a replay to it)
  bool paused = false;             // held at the start time
  std::vector<std::string> words;  // the DOS command line, as given (UTF-8 or code page 437)
  std::string machine = "486";     // a machine profile's name
  ClockTime clock;                 // the DOS clock at start
};

constexpr double kLongestShowTime = 3600;  // 60:00, far past the show's end

// Decimal digits with at most one point, at least one digit: a plain
// number without exponent, sign or blanks.
std::optional<double> ParseUnsignedDecimal(const std::string& text);
// Show time in seconds: a decimal number of seconds, or MM:SS(.fff), up to
// kLongestShowTime.
std::optional<double> ParseShowTime(const std::string& text);
// A time of day, exactly HH:MM:SS: two digits each, 00:00:00 to 23:59:59.
std::optional<ClockTime> ParseClock(const std::string& text);

// What the refusals say a value must be.
std::string ShowTimeRange();  // "a show time from 0 to 60:00"
std::string ShowTimeRule();   // ...with its forms and examples
std::string ClockRule();
// The value as a message shows it: quoted, cut short when it is long.
std::string Quoted(const std::string& text);
// "NAME: use RULE, not 'GIVEN'": every bad value is refused in this form.
std::string Refusal(std::string_view name, const std::string& rule, const std::string& given);
// "unknown NAME 'GIVEN': use 386, 486 or pentium", or nothing for a known machine.
std::optional<std::string> MachineProblem(std::string_view name, const std::string& given);
// "NAME is given more than once".
std::string GivenTwice(std::string_view name);

// The machine as the settings ask for it, up to the program's start: the
// DOS clock and the command line (in code page 437).
void ConfigureRun(machine::Machine& pc, const RunSettings& settings);

}  // namespace player
