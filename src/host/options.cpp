/*
 * Turns the command line into an Options value, or into a message with an exit code. ParseOptions
 * first lets CLI11 collect the values, many of them as plain text, then checks and converts them
 * one after another; the first mistake ends the work with exit code 2. The small parsers before it
 * return nothing, or 0 for a key, when a text is malformed, and ParseOptions words the message.
 * The paths for frames, screenshots, WAV and video are tested here too, so a bad one is reported
 * before the show runs.
 */
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "host/output_paths.h"
#include "machine/profile.h"

namespace host {
namespace {

// The asset folder's path is fixed when the program is built, so it may not exist on the host that
// runs it; the current directory is then used. The error_code form makes a failed lookup count as
// a missing folder instead of throwing.
std::filesystem::path DefaultDosDirectory() {
  const std::filesystem::path bundled = BEATFLASH_ASSET_DIR;
  std::error_code ec;
  if (std::filesystem::is_directory(bundled, ec)) return bundled;
  return ".";
}

std::optional<ClockTime> ParseClock(const std::string& text) {
  ClockTime t;
  char extra = 0;
  // The fourth conversion catches trailing text: "12:30:00x" fills four fields, not three, and is
  // refused.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &t.hour, &t.minute, &t.second, &extra) != 3) return std::nullopt;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  return t;
}

}  // namespace

// Takes hexadecimal digits with or without 0x, so "0x240" and "240" both give 0x240. A bare "0x"
// keeps its x and fails the digit check.
std::optional<uint16_t> ParseGusBase(const std::string& text) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
  if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  // The checks above leave one to four hex digits, so stoul can neither throw nor overflow. The
  // mask then refuses a base that is not a multiple of 0x10, such as 0x245.
  const unsigned long value = std::stoul(digits, nullptr, 16);
  if (value < 0x200 || value > 0x270 || (value & 0xF) != 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// Returns the make code of a key, or 0 for a name it does not know, which ParseOptions reports as
// a mistake. Upper and lower case are the same key.
uint8_t MakeCodeForKeyName(const std::string& raw) {
  std::string name;
  for (char c : raw) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "esc") return 0x01;
  if (name == "space") return 0x39;
  if (name == "enter") return 0x1C;
  if (name.size() != 1) return 0;
  static const char kRows[][11] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Codes run on without gaps along each keyboard row, so a row needs only its first code. For
  // "e", row 1 and i = 2 give 0x10 + 2 = 0x12; for "0", row 0 and i = 9 give 0x0B, which is why 0
  // stands after 9 in the string.
  static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; kRows[row][i]; ++i) {
      if (kRows[row][i] == name[0]) return static_cast<uint8_t>(kFirst[row] + i);
    }
  }
  return 0;
}

// Accepts seconds or minutes:seconds, so "12.5" gives 12.5 and "1:02.5" gives 1 * 60 + 2.5 = 62.5.
// Seconds are not limited to 59: "1:75" gives 135.
std::optional<double> ParseShowTime(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double minutes = 0;
  std::string seconds_part = text;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    const std::string m = text.substr(0, colon);
    if (m.empty() || m.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    minutes = std::stod(m);
    seconds_part = text.substr(colon + 1);
  }
  // The allowed characters rule out signs, exponents and a second colon, and at most one point may
  // appear. The result is therefore not negative, and stod reads the whole text.
  if (seconds_part.empty() || seconds_part.find_first_not_of("0123456789.") != std::string::npos ||
      seconds_part.find('.') != seconds_part.rfind('.'))
    return std::nullopt;
  if (seconds_part == ".") return std::nullopt;
  return minutes * 60 + std::stod(seconds_part);
}

// Reads a size such as "1440x1080" as the pair 1440, 1080; both sides must be even and within the
// limits below.
std::optional<std::pair<int, int>> ParseRecordSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // sscanf would skip spaces and accept signs before a number, so other characters are refused
  // first.
  if (text.find_first_not_of("0123456789xX") != std::string::npos) return std::nullopt;
  // The five-digit limit keeps the numbers inside an int. A sixth digit of the width lands in the
  // place of the x and fails the comparison, and one after the height fills `extra`.
  if (std::sscanf(text.c_str(), "%5d%c%5d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
  // Even sides: the encoder keeps colour at half resolution.
  if (w < 64 || h < 48 || w > 7680 || h > 4320 || w % 2 != 0 || h % 2 != 0) return std::nullopt;
  return std::pair{w, h};
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  Options o;
  o.dos_dir = DefaultDosDirectory();
  CLI::App app{"beatflash: a self-running audiovisual show on its own emulated PC.", "beatflash"};
  app.footer(
      "WORDs after the options are the DOS command line, e.g. `beatflash -- -ei ääniä`.\n"
      "Times are show time in seconds (12.5) or minutes and seconds (1:02.5).");
  // An empty text further down means that the option was not given, so its default in Options
  // stays.
  std::string clock_text, until_text, dos_dir_text;
  std::vector<std::string> key_texts;
  std::string dos_stdout_text, trace_text, report_text, music_text, wav_text, gus_base_text;
  std::string record_text, record_size_text;
  // Optional, unlike the other texts, so that a value that is given but empty is refused instead
  // of being taken for the default.
  std::optional<std::string> record_quality_text;
  bool no_gus = false;

  app.add_flag("--headless", o.headless, "run without a window, as fast as the host can (the default without a display)");
  app.add_flag("--fullscreen", o.fullscreen, "start the window on the whole screen (Alt+Enter toggles)");
  app.add_option("--scale", o.scale, "window picture size N x 320x240 (default: the largest that fits)")
      ->check(CLI::PositiveNumber);
  std::string frames_text;
  std::vector<std::string> screenshot_texts;
  app.add_option("--frames", frames_text, "write every displayed frame to DIR as frame_NNNNNN.png");
  // Each use of a repeatable option takes one value; otherwise the list would also swallow the DOS
  // words that follow it.
  app.add_option("--screenshot", screenshot_texts, "write the frame shown at show time T to FILE (PNG): T=FILE; repeatable")
      ->allow_extra_args(false);
  app.add_flag("--quiet", o.quiet, "no progress bar on standard error");
  app.add_option("--gain", o.line_gain_db, "gain in dB after the sound card's output, -40..20 (default 9)")
      ->check(CLI::Range(-40.0, 20.0));
  app.add_option("--dir", dos_dir_text, "the DOS current directory (default: the bundled song's folder)");
  app.add_option("--clock", clock_text, "DOS clock at start, HH:MM:SS (default: the host's local time)");
  app.add_option("--machine", o.machine, "PC to emulate: 386, 486 or pentium (default 486)");
  app.add_option("--key", key_texts, "press and release a key at show time T: T:NAME (esc, space, enter, a letter, a digit); repeatable")->allow_extra_args(false);
  app.add_option("--until", until_text, "end the show at show time T as Esc does");
  app.add_option("--dos-stdout", dos_stdout_text, "DOS standard output goes to FILE, as with > FILE");
  app.add_option("--trace", trace_text, "write one line per port access and interrupt to FILE");
  app.add_option("--report", report_text, "write a JSON summary of the run to FILE");
  app.add_option("--music", music_text, "play FILE: it appears in the DOS folder as musiikki.s3m (read only)");
  app.add_option("--wav", wav_text, "record the sound to FILE (16-bit stereo WAV, 48000 Hz)");
  app.add_option("--gus-base", gus_base_text, "I/O base of the sound card: 0x200..0x270 in steps of 0x10 (default 0x220)");
  app.add_flag("--no-gus", no_gus, "a PC without the sound card");
  app.add_option("--record", record_text, "render the show headless into an MP4 video (H.264 and AAC) at FILE, with ffmpeg");
  app.add_option("--record-size", record_size_text, "picture size of --record, WxH (default 1440x1080); the 4:3 picture is centred in it");
  app.add_option("--record-quality", record_quality_text,
                 "encoding of --record: standard (default) or high (a slower encoding, about twice the file)");
  app.add_option("words", o.words, "the DOS command line")->expected(-1);
  app.allow_extras(false);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, 0, app.help()};
  } catch (const CLI::ExtrasError& e) {
    // CLI11 lists the words it did not expect after a colon.
    const std::string what = e.what();
    const size_t colon = what.find(": ");
    const std::string words = colon == std::string::npos ? what : what.substr(colon + 2);
    return {std::nullopt, 2,
            "beatflash: unknown option " + words + " (words for the DOS command line go after --; see beatflash --help)"};
  } catch (const CLI::ArgumentMismatch& e) {
    // CLI11 reports a missing value and a repeated option with the same exception, so the two are
    // told apart by its wording. The text before the colon is the option's name.
    const std::string what = e.what();
    const std::string option = what.substr(0, what.find(':'));
    const bool missing = what.find("missing") != std::string::npos;
    return {std::nullopt, 2,
            "beatflash: " + option + (missing ? " needs a value" : " is given more than once") + " (see beatflash --help)"};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, 2, std::string("beatflash: ") + e.what() + " (see beatflash --help)"};
  }
  auto fail = [](const std::string& what) {
    return ParseResult{std::nullopt, 2, "beatflash: " + what + " (see beatflash --help)"};
  };
  if (!machine::FindMachineProfile(o.machine)) return fail("unknown --machine '" + o.machine + "': use 386, 486 or pentium");
  if (!dos_dir_text.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dos_dir_text, ec)) return fail("--dir '" + dos_dir_text + "' is not a folder");
    o.dos_dir = dos_dir_text;
  }
  if (!clock_text.empty()) {
    o.clock = ParseClock(clock_text);
    if (!o.clock) return fail("bad --clock '" + clock_text + "': use HH:MM:SS");
  }
  for (const std::string& k : key_texts) {
    // Splits at the last colon, because the time may hold one itself: "1:02.5:esc" gives 62.5
    // seconds and the key esc.
    const size_t colon = k.rfind(':');
    const auto t = colon == std::string::npos ? std::nullopt : ParseShowTime(k.substr(0, colon));
    const uint8_t code = colon == std::string::npos ? 0 : MakeCodeForKeyName(k.substr(colon + 1));
    if (!t || code == 0) return fail("bad --key '" + k + "': use T:NAME, e.g. 3.5:esc");
    o.keys.push_back({*t, code});
  }
  if (!until_text.empty()) {
    o.until_seconds = ParseShowTime(until_text);
    if (!o.until_seconds) return fail("bad --until '" + until_text + "': use seconds, e.g. 30 or 1:15");
  }
  if (!frames_text.empty()) {
    std::error_code ec;
    // The error code is not looked at, since FolderProblem tests the outcome right after: a folder
    // that already existed passes, and one that could not be made is reported.
    std::filesystem::create_directories(frames_text, ec);
    if (const auto problem = FolderProblem(frames_text)) return fail("cannot write --frames '" + frames_text + "': " + *problem);
    o.frames_dir = frames_text;
  }
  for (const std::string& s : screenshot_texts) {
    // Splits at the first equals sign, so the file name may contain others.
    const size_t eq = s.find('=');
    const auto t = eq == std::string::npos ? std::nullopt : ParseShowTime(s.substr(0, eq));
    // Without an equals sign `t` is empty and the test stops there, before `eq + 1` could wrap
    // round to 0.
    if (!t || eq + 1 >= s.size()) return fail("bad --screenshot '" + s + "': use T=FILE, e.g. 12.5=shot.png");
    if (const auto problem = OutputFileProblem(s.substr(eq + 1)))
      return fail("cannot write --screenshot '" + s.substr(eq + 1) + "': " + *problem);
    o.screenshots.push_back({*t, s.substr(eq + 1)});
  }
  if (!dos_stdout_text.empty()) o.dos_stdout = dos_stdout_text;
  if (!trace_text.empty()) o.trace = trace_text;
  if (!report_text.empty()) o.report = report_text;
  if (!music_text.empty()) {
    std::error_code ec;
    // Folders are excluded first, because fopen can succeed on a folder opened for reading. The
    // file is opened only to show that it can be read and is closed again.
    std::FILE* f = std::filesystem::is_directory(music_text, ec) ? nullptr : std::fopen(music_text.c_str(), "rb");
    if (!f) return fail("cannot read --music file '" + music_text + "'");
    std::fclose(f);
    o.music = music_text;
  }
  if (!wav_text.empty()) {
    if (const auto problem = OutputFileProblem(wav_text)) return fail("cannot write --wav '" + wav_text + "': " + *problem);
    o.wav = wav_text;
  }
  if (!gus_base_text.empty()) {
    if (no_gus) return fail("--gus-base and --no-gus exclude each other");
    const auto base = ParseGusBase(gus_base_text);
    if (!base) return fail("bad --gus-base '" + gus_base_text + "': use 0x200..0x270 in steps of 0x10, e.g. 0x240");
    o.gus_base = *base;
  }
  // A base of 0 stands for a PC without the card; ParseGusBase cannot return it, as its range
  // starts at 0x200.
  if (no_gus) o.gus_base = 0;
  if (!record_text.empty()) {
    if (const auto problem = OutputFileProblem(record_text)) return fail("cannot write --record '" + record_text + "': " + *problem);
    o.record = record_text;
    // Recording implies a run without a window, whether or not --headless was given.
    o.headless = true;
  }
  if (!record_size_text.empty()) {
    const auto size = ParseRecordSize(record_size_text);
    if (!size) return fail("bad --record-size '" + record_size_text + "': use WxH with even numbers, e.g. 1440x1080");
    o.record_width = size->first;
    o.record_height = size->second;
  }
  if (record_quality_text) {
    if (*record_quality_text != "standard" && *record_quality_text != "high")
      return fail("bad --record-quality '" + *record_quality_text + "': use standard or high");
    o.record_high_quality = *record_quality_text == "high";
  }
  return {o, 0, {}};
}

}  // namespace host
