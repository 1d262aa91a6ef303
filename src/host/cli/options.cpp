#include "host/cli/options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "host/cli/option_files.h"
#include "host/cli/option_registration.h"
#include "host/cli/option_texts.h"
#include "host/cli/range_text.h"
#include "host/cli/record_span_options.h"
#include "host/cli/version.h"
#include "host/record/video_file_check.h"
#include "machine/profile.h"

namespace host {
namespace {

using player::ParseClock;
using player::ParseUnsignedDecimal;
using player::Quoted;

// A mistake on the command line: the line to print and exit code 2.
struct Mistake {
  std::string what;
};

// Every value with a number in it is refused in one form: the option, the
// rule with its range in words, and what was given.
Mistake Refuse(const char* option, const std::string& rule, const std::string& given) {
  return {player::Refusal(option, rule, given)};
}

// A file or folder option given an empty value (an unset variable in a
// script, say): refused, never taken as "not given".
std::optional<Mistake> EmptyValue(const OptionTexts& t) {
  for (const auto& [option, text, kind] :
       {std::tuple{"--dir", &t.dir, "folder"}, std::tuple{"--frames", &t.frames, "folder"},
        std::tuple{"--dos-stdout", &t.dos_stdout, "file"}, std::tuple{"--trace", &t.trace, "file"},
        std::tuple{"--report", &t.report, "file"}, std::tuple{"--music", &t.music, "file"},
        std::tuple{"--play", &t.play, "file"}, std::tuple{"--wav", &t.wav, "file"},
        std::tuple{"--record", &t.record, "file"}}) {
    if (*text && (*text)->empty()) return Mistake{std::string(option) + " needs a " + kind};
  }
  return std::nullopt;
}

// The numbers and times of the command line into `o`.
std::optional<Mistake> ConvertNumbers(const OptionTexts& t, Options& o) {
  const std::string show_time = player::ShowTimeRange();
  if (t.scale) {
    const auto scale = ParseScale(*t.scale);
    if (!scale) return Refuse("--scale", "a whole number " + ScaleRangeText(), *t.scale);
    o.scale = *scale;
  }
  if (t.gain) {
    const auto gain = ParseGain(*t.gain);
    if (!gain) return Refuse("--gain", "a number of dB " + GainRangeText() + ", e.g. 6 or -3.5", *t.gain);
    o.line_gain_db = *gain;
  }
  if (t.clock) {
    o.clock = ParseClock(*t.clock);
    if (!o.clock) return Refuse("--clock", player::ClockRule(), *t.clock);
  }
  for (const std::string& k : t.keys) {
    const size_t colon = k.rfind(':');
    const auto at = colon == std::string::npos ? std::nullopt : ParseShowTime(k.substr(0, colon));
    const uint8_t code = colon == std::string::npos ? 0 : MakeCodeForKeyName(k.substr(colon + 1));
    if (!at || code == 0)
      return Refuse("--key", "T:NAME, " + show_time + " and a key (esc, space, enter, tab, a letter, a digit...), e.g. 3.5:esc",
                    k);
    o.keys.push_back({*at, code});
  }
  for (const auto& [option, text, target] : {std::tuple{"--start", &t.start, &o.start_seconds},
                                             std::tuple{"--until", &t.until, &o.until_seconds}}) {
    if (!*text) continue;
    *target = ParseShowTime(**text);
    if (!*target) return Refuse(option, player::ShowTimeRule(), **text);
  }
  if (o.start_seconds && o.until_seconds && *o.until_seconds < *o.start_seconds)
    return Mistake{"--until " + ShowTimeText(*o.until_seconds) + " is before --start " +
                   ShowTimeText(*o.start_seconds) + ": nothing would be shown"};
  if (t.record_size) {
    const auto size = ParseRecordSize(*t.record_size);
    if (!size)
      return Refuse("--record-size", "WxH, even numbers " + RecordSizeRangeText() + " (4K), e.g. 1440x1080",
                    *t.record_size);
    o.record_width = size->first;
    o.record_height = size->second;
  }
  return std::nullopt;
}

// The sound card: its base, or none.
std::optional<Mistake> ConvertSoundCard(const OptionTexts& t, Options& o) {
  if (t.gus_base) {
    if (t.no_gus) return Mistake{"--gus-base and --no-gus exclude each other"};
    const auto base = ParseGusBase(*t.gus_base);
    if (!base)
      return Refuse("--gus-base", "a port " + GusBaseRangeText() + ", e.g. 0x240", *t.gus_base);
    o.gus_base = *base;
  }
  if (t.no_gus) o.gus_base = 0;
  return std::nullopt;
}

// The files and folders of the command line into `o`, in their forms only;
// the file system is asked later.
std::optional<Mistake> ConvertFiles(const OptionTexts& t, Options& o) {
  if (t.dir) o.dos_dir = *t.dir;
  if (t.frames) o.frames_dir = *t.frames;
  for (const std::string& s : t.screenshots) {
    const size_t eq = s.find('=');
    const auto at = eq == std::string::npos ? std::nullopt : ParseShowTime(s.substr(0, eq));
    if (!at || eq + 1 >= s.size())
      return Refuse("--screenshot", "T=FILE, " + player::ShowTimeRange() + ", e.g. 12.5=shot.png", s);
    o.screenshots.push_back({*at, s.substr(eq + 1)});
  }
  for (const auto& [text, target] : {std::pair{&t.dos_stdout, &o.dos_stdout}, std::pair{&t.trace, &o.trace},
                                     std::pair{&t.report, &o.report}, std::pair{&t.music, &o.music},
                                     std::pair{&t.wav, &o.wav}}) {
    if (*text) *target = **text;
  }
  if (t.play) {
    if (t.music) return Mistake{"--play and --music exclude each other"};
    if (t.no_gus) return Mistake{"--play needs the sound card: leave out --no-gus"};
    o.play = o.music = *t.play;
    if (o.wav) o.headless = true;
  }
  if (t.record) {
    if (!ContainerForName(*t.record))
      return Mistake{"--record '" + ShownPath(*t.record) +
                     "': the video is MP4 or Matroska, so name it FILE.mp4 or FILE.mkv"};
    o.record = *t.record;
    o.headless = true;
  }
  if (t.record_quality) {
    if (*t.record_quality != "standard" && *t.record_quality != "high")
      return Mistake{"bad --record-quality " + Quoted(*t.record_quality) + ": use standard or high"};
    o.record_high_quality = *t.record_quality == "high";
  }
  if (t.record_view) {
    if (*t.record_view != "inside") return Mistake{"bad --record-view " + Quoted(*t.record_view) + ": use inside"};
    if (!o.record) return Mistake{"--record-view is for --record: name the video with --record FILE"};
    o.record_view = true;
  }
  return std::nullopt;
}

// How the picture is enlarged, refused in the words the page's look= is.
std::optional<Mistake> ConvertLook(const OptionTexts& t, Options& o) {
  if (!t.look) return std::nullopt;
  const std::optional<player::Look> look = player::ParseLook(*t.look);
  if (!look) return Refuse("--look", player::LookRule(), *t.look);
  o.look = *look;
  return std::nullopt;
}

// What CLI11 refused, in the words of the rest of the command line's lines.
std::string ParseErrorLine(const CLI::ParseError& error) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    // CLI11 lists the words it did not expect after a colon.
    const size_t colon = what.find(": ");
    const std::string words = colon == std::string::npos ? what : what.substr(colon + 2);
    return "unknown option " + words + " (words for the DOS command line go after --; see beatflash --help)";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    const std::string option = what.substr(0, what.find(':'));
    const bool missing = what.find("missing") != std::string::npos;
    return (missing ? option + " needs a value" : player::GivenTwice(option)) + " (see beatflash --help)";
  }
  return what + " (see beatflash --help)";
}

}  // namespace

std::optional<int> ParseScale(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxScale) return std::nullopt;
  return value;
}

std::optional<double> ParseGain(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const auto magnitude = ParseUnsignedDecimal(negative || (!text.empty() && text[0] == '+') ? text.substr(1) : text);
  if (!magnitude) return std::nullopt;
  const double db = negative ? -*magnitude : *magnitude;
  if (db < kMinGainDb || db > kMaxGainDb) return std::nullopt;
  return db;
}

std::optional<uint16_t> ParseGusBase(const std::string& text) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
  if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  const unsigned long value = std::stoul(digits, nullptr, 16);
  if (value < kLowestGusBase || value > kHighestGusBase || value % kGusBaseStep != 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<std::pair<int, int>> ParseRecordSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (text.find_first_not_of("0123456789xX") != std::string::npos) return std::nullopt;
  if (std::sscanf(text.c_str(), "%5d%c%5d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
  // Even sides: the encoder keeps colour at half resolution.
  // At most 4K: what a person watches, and the most the encoder takes
  // without gigabytes of memory.
  if (w < kMinRecordWidth || h < kMinRecordHeight || w > kMaxRecordWidth || h > kMaxRecordHeight || w % 2 != 0 || h % 2 != 0) return std::nullopt;
  return std::pair{w, h};
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  Options o;
  OptionTexts texts;
  CLI::App app{"beatflash: a self-running audiovisual show on its own emulated PC.", "beatflash"};
  RegisterOptions(app, o, texts);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, 0, app.help()};
  } catch (const CLI::CallForVersion&) {
    return {std::nullopt, 0, VersionText()};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, 2, "beatflash: " + ParseErrorLine(e)};
  }
  auto fail = [](const std::string& what) {
    return ParseResult{std::nullopt, 2, "beatflash: " + what + " (see beatflash --help)"};
  };
  std::optional<Mistake> mistake = EmptyValue(texts);
  if (!mistake) mistake = ConvertNumbers(texts, o);
  if (!mistake) mistake = ConvertSoundCard(texts, o);
  if (!mistake) mistake = ConvertFiles(texts, o);
  if (!mistake) mistake = ConvertLook(texts, o);
  if (mistake) return fail(mistake->what);
  if (const auto problem = ConvertRecordSpan(texts, o)) return fail(*problem);
  if (const auto problem = player::MachineProblem("--machine", o.machine)) return fail(*problem);
  if (const auto problem = OptionFilesProblem(o)) return fail(*problem);
  return {o, 0, {}};
}

}  // namespace host
