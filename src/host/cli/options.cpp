/*
 * Turns argv into an Options value, or into an exit code and one message when the run should not
 * start. CLI11 writes the flags, the machine and the DOS words straight into Options and the other
 * values into local strings. After the parse, ParseOptions converts and checks those strings
 * option by option and returns at the first mistake. The small Parse functions give back nothing
 * for text out of form or range, and their caller words the refusal. Paths are tried on the file
 * system along the way, and the check for clashing files comes last because it needs them all.
 */
#include "host/cli/options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>

#include "host/cli/output_paths.h"
#include "host/cli/version.h"
#include "host/record/video_file_check.h"
#include "machine/dos.h"
#include "machine/profile.h"
#include "player/controls.h"

namespace host {
namespace {

using player::ParseUnsignedDecimal;
using player::Quoted;

// Why an input file named by `option` cannot be read, or nothing. It is
// opened without waiting: a FIFO or a device would hold the run here.
std::optional<std::string> InputFileProblem(const std::string& option, const std::string& path) {
  // Opening is the test itself: the handle is closed at once and only the answer is kept.
  if (std::FILE* f = machine::OpenRegularFileForReading(path)) {
    std::fclose(f);
    return std::nullopt;
  }
  // EINVAL is taken as the opener's sign for a path that is not a regular file. It gets its own
  // words, since strerror would only speak of an invalid argument.
  if (errno == EINVAL) return option + " '" + path + "' is not a regular file";
  return "cannot read " + option + " file '" + path + "': " + std::strerror(errno);
}

// What --help says after the options: the DOS words, times, keys (the
// player core's table, as the window's help shows it), exit codes.
std::string HelpFooter() {
  std::string footer =
      "WORDs after the options are the DOS command line, e.g. `beatflash -- -ei ääniä`.\n"
      "Times T are show time in seconds (12.5) or minutes and seconds (1:02.5).\n"
      "\n"
      "Keys in the window (--play on a terminal: Space, Left, Right, Esc and q):\n";
  for (const std::string& line : player::HelpLines()) footer += "  " + line + "\n";
  footer +=
      "Ctrl+C and the close button end the show as Esc does; a second Ctrl+C quits at once.\n"
      "\n"
      "Exit codes:\n"
      "  0  the show's end, Esc, Ctrl+C, --until (for --play: the song's end)\n"
      "  1  a capture or the video could not be finished, or the console fonts are missing\n"
      "  2  a mistake on the command line (one line says what to do), or --play FILE is no playable module\n"
      "  N  a run-time error N of the program (for example 101: standard output could not be written)";
  return footer;
}

}  // namespace

std::optional<int> ParseScale(const std::string& text) {
  // Digits only, so "+4" and "4 " fail, and at most three of them, so atoi cannot overflow. "016"
  // still passes as 16, while "0" and "17" fall to the range test.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxScale) return std::nullopt;
  return value;
}

std::optional<double> ParseGain(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  // One leading sign is cut off here and put back below: "-3.5" is read as 3.5 and becomes -3.5,
  // and "+6" is read as 6.
  const auto magnitude = ParseUnsignedDecimal(negative || (!text.empty() && text[0] == '+') ? text.substr(1) : text);
  if (!magnitude) return std::nullopt;
  const double db = negative ? -*magnitude : *magnitude;
  // Both ends belong to the range: -40 and 20 pass, -40.5 does not.
  if (db < kMinGainDb || db > kMaxGainDb) return std::nullopt;
  return db;
}

std::optional<uint16_t> ParseGusBase(const std::string& text) {
  std::string digits = text;
  // The prefix goes only when something follows it: "0x240" becomes "240", but a bare "0x" stays
  // whole and fails below on its x.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
  // stoul throws on text without digits and on overflow. This test rules out both: what is left is
  // one to four hexadecimal digits, at most 0xFFFF.
  if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  const unsigned long value = std::stoul(digits, nullptr, 16);
  // The low four bits must be zero, which gives the steps of 0x10: 0x240 passes, 0x248 leaves 8
  // and is refused. The upper limit also makes the cast below lossless.
  if (value < 0x200 || value > 0x270 || (value & 0xF) != 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<std::pair<int, int>> ParseRecordSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // sscanf's %d would skip spaces and accept signs, so anything but digits and x is refused first.
  if (text.find_first_not_of("0123456789xX") != std::string::npos) return std::nullopt;
  // Exactly three conversions means that nothing follows the height: "640x480x" fills `extra` too
  // and counts four. The width of five digits keeps the numbers inside int, and a longer number
  // fails because its sixth digit lands in a %c: "123456x480" puts '6' where the x should be.
  if (std::sscanf(text.c_str(), "%5d%c%5d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
  // Even sides: the encoder keeps colour at half resolution.
  // At most 4K: what a person watches, and the most the encoder takes
  // without gigabytes of memory.
  if (w < 64 || h < 48 || w > kMaxRecordWidth || h > kMaxRecordHeight || w % 2 != 0 || h % 2 != 0) return std::nullopt;
  return std::pair{w, h};
}

// The result carries options only when every check has passed. Help and version come back with
// exit code 0 and their text, a mistake with code 2 and one line. Nothing is printed here; that is
// left to the caller.
ParseResult ParseOptions(int argc, const char* const* argv) {
  Options o;
  CLI::App app{"beatflash: a self-running audiovisual show on its own emulated PC.", "beatflash"};
  app.footer(HelpFooter());
  // CLI11 keeps references to these variables and fills them during app.parse, so they must stay
  // alive and in place until then.
  std::string clock_text, until_text, dos_dir_text;
  std::vector<std::string> key_texts;
  std::string dos_stdout_text, trace_text, report_text, music_text, wav_text, gus_base_text;
  std::string record_text, record_size_text, scale_text, gain_text;
  // Optional, so that a missing --record-quality leaves the default in Options alone.
  std::optional<std::string> record_quality_text;
  // Kept apart from Options because --no-gus ends up as gus_base 0, and only after its clash with
  // --gus-base has been tested.
  bool no_gus = false;

  app.add_flag("--headless", o.headless, "run without a window, as fast as the host can (the default without a display)");
  app.add_flag("--fullscreen", o.fullscreen, "start the window on the whole screen (Alt+Enter toggles)");
  // The option handles kept here are asked for count() after the parse: the string alone cannot
  // tell an option given with an empty value from one not given.
  CLI::Option* scale_option = app.add_option(
      "--scale", scale_text, "window picture size N x 320x240, N from 1 to 16 (default: the largest that fits)");
  std::string frames_text;
  std::vector<std::string> screenshot_texts;
  app.add_option("--frames", frames_text, "write every displayed frame to DIR as frame_NNNNNN.png");
  // A vector option would otherwise also take the plain words after its value. This way each
  // --screenshot takes one value, a repeat adds to the list, and the words stay free for the DOS
  // command line. The same holds for --key.
  app.add_option("--screenshot", screenshot_texts, "write the frame shown at show time T to FILE (PNG): T=FILE; repeatable")
      ->allow_extra_args(false);
  app.add_flag("--quiet", o.quiet, "no progress bar on standard error");
  CLI::Option* gain_option =
      app.add_option("--gain", gain_text, "gain in dB after the sound card's output, from -40 to 20 (default 9)");
  app.add_option("--dir", dos_dir_text, "the DOS current directory: the program reads its files from DIR (default: a folder holding only the show's own song)");
  CLI::Option* clock_option =
      app.add_option("--clock", clock_text, "DOS clock at start, HH:MM:SS (default: the host's local time)");
  app.add_option("--machine", o.machine, "PC to emulate: 386, 486 or pentium (default 486)");
  app.add_option("--key", key_texts, "press and release a key at show time T: T:NAME (esc, space, enter, tab, backspace, minus, equal, a letter, a digit); repeatable")->allow_extra_args(false);
  CLI::Option* until_option = app.add_option("--until", until_text, "end the show at show time T as Esc does");
  std::string start_text;
  CLI::Option* start_option = app.add_option("--start", start_text, "start watching at show time T (the window runs the show up to T first)");
  app.add_option("--dos-stdout", dos_stdout_text, "DOS standard output goes to FILE, as with > FILE");
  app.add_option("--trace", trace_text, "write one line per port access and interrupt to FILE");
  app.add_option("--report", report_text, "write a JSON summary of the run to FILE");
  app.add_option("--music", music_text, "play FILE: it appears in the DOS folder as musiikki.s3m (read only)");
  std::string play_text;
  app.add_option("--play", play_text,
                 "play the S3M module FILE through the show's player and sound card, without the show, to its end "
                 "(to the sound device; with --wav as fast as the host can)");
  app.add_option("--wav", wav_text, "record the sound to FILE (16-bit stereo WAV, 48000 Hz)");
  CLI::Option* gus_base_option = app.add_option(
      "--gus-base", gus_base_text, "I/O base of the sound card: 0x200..0x270 in steps of 0x10 (default 0x220)");
  app.add_flag("--no-gus", no_gus, "a PC without the sound card");
  app.add_option("--record", record_text, "render the show headless into a video (H.264 and AAC) at FILE.mp4 or FILE.mkv, with ffmpeg");
  CLI::Option* record_size_option =
      app.add_option("--record-size", record_size_text,
                     "picture size of --record, WxH up to 3840x2160 (default 1440x1080); the 4:3 picture is centred in it");
  app.add_option("--record-quality", record_quality_text,
                 "encoding of --record: standard (default) or high (a slower encoding, about twice the file)");
  // expected(-1) lets this positional take any number of words. After -- CLI11 stops looking for
  // options, so a word such as -ei lands here unchanged.
  app.add_option("words", o.words, "the DOS command line")->expected(-1);
  // How --help names each value: files FILE, folders DIR.
  for (const char* file_option : {"--dos-stdout", "--trace", "--report", "--music", "--play", "--wav", "--record"})
    app.get_option(file_option)->type_name("FILE");
  // get_option throws for a name that is not registered, and these loops run outside the try
  // below. An option renamed or removed above must be changed in these lists as well.
  for (const char* dir_option : {"--frames", "--dir"}) app.get_option(dir_option)->type_name("DIR");
  for (const auto& [option, shape] : std::initializer_list<std::pair<const char*, const char*>>{
           {"--screenshot", "T=FILE"}, {"--key", "T:NAME"}, {"--until", "T"}, {"--clock", "HH:MM:SS"},
           {"--machine", "386|486|pentium"}, {"--gus-base", "0x2X0"}, {"--record-size", "WxH"},
           {"--record-quality", "standard|high"}, {"--scale", "N"},
           {"--gain", "DB"}, {"words", "WORD"}})
    app.get_option(option)->type_name(shape);
  app.set_version_flag("--version", VersionText(), "print the version and the commit it was built from");
  app.allow_extras(false);

  // CLI11 reports help and version as exceptions too. All the types caught here derive from
  // ParseError, so the general handler must stay last or it would take the others' cases.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, 0, app.help()};
  } catch (const CLI::CallForVersion&) {
    return {std::nullopt, 0, VersionText()};
  } catch (const CLI::ExtrasError& e) {
    // CLI11 lists the words it did not expect after a colon.
    const std::string what = e.what();
    // The part after ": " is the list of words; without a colon the whole text is used.
    const size_t colon = what.find(": ");
    const std::string words = colon == std::string::npos ? what : what.substr(colon + 2);
    return {std::nullopt, 2,
            "beatflash: unknown option " + words + " (words for the DOS command line go after --; see beatflash --help)"};
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string what = e.what();
    const std::string option = what.substr(0, what.find(':'));
    // ArgumentMismatch covers both a missing value and one too many, and only the word "missing"
    // in CLI11's text tells them apart. If CLI11 words it differently, a missing value would be
    // reported as an option given twice.
    const bool missing = what.find("missing") != std::string::npos;
    return {std::nullopt, 2,
            "beatflash: " + (missing ? option + " needs a value" : player::GivenTwice(option)) + " (see beatflash --help)"};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, 2, std::string("beatflash: ") + e.what() + " (see beatflash --help)"};
  }
  auto fail = [](const std::string& what) {
    return ParseResult{std::nullopt, 2, "beatflash: " + what + " (see beatflash --help)"};
  };
  // Every value with a number in it is refused in one form: the option, the
  // rule with its range in words, and what was given.
  auto refuse = [&fail](const char* option, const std::string& rule, const std::string& given) {
    return fail(player::Refusal(option, rule, given));
  };
  const std::string show_time = player::ShowTimeRange();
  // A number option given with an empty value is refused like any other bad value.
  if (scale_option->count() > 0) {
    // When --scale is absent, o.scale keeps its 0, which stands for the largest that fits;
    // ParseScale never returns 0, so the two cannot be confused.
    const auto scale = ParseScale(scale_text);
    if (!scale) return refuse("--scale", "a whole number from 1 to " + std::to_string(kMaxScale), scale_text);
    o.scale = *scale;
  }
  if (gain_option->count() > 0) {
    const auto gain = ParseGain(gain_text);
    if (!gain) return refuse("--gain", "a number of dB from -40 to 20, e.g. 6 or -3.5", gain_text);
    o.line_gain_db = *gain;
  }
  // The machine has no text of its own: CLI11 wrote it into Options, so the default "486" passes
  // through this check as well.
  if (const auto problem = player::MachineProblem("--machine", o.machine)) return fail(*problem);
  if (!dos_dir_text.empty()) {
    // With an error_code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(dos_dir_text, ec)) return fail("--dir '" + dos_dir_text + "' is not a folder");
    o.dos_dir = dos_dir_text;
  }
  if (clock_option->count() > 0) {
    o.clock = player::ParseClock(clock_text);
    if (!o.clock) return refuse("--clock", player::ClockRule(), clock_text);
  }
  for (const std::string& k : key_texts) {
    // Split at the last colon, since a time may hold one itself: "1:02.5:esc" gives the time
    // "1:02.5" and the key "esc".
    const size_t colon = k.rfind(':');
    const auto t = colon == std::string::npos ? std::nullopt : ParseShowTime(k.substr(0, colon));
    // Code 0 stands for no key, both for a missing colon and for an unknown name.
    const uint8_t code = colon == std::string::npos ? 0 : MakeCodeForKeyName(k.substr(colon + 1));
    if (!t || code == 0)
      return refuse("--key", "T:NAME, " + show_time + " and a key (esc, space, enter, tab, a letter, a digit...), e.g. 3.5:esc",
                    k);
    o.keys.push_back({*t, code});
  }
  if (start_option->count() > 0) {
    // Stored before it is tested, which does no harm: a refusal returns without `o`, so a
    // half-filled Options never gets out.
    o.start_seconds = ParseShowTime(start_text);
    if (!o.start_seconds)
      return refuse("--start", player::ShowTimeRule(), start_text);
  }
  if (until_option->count() > 0) {
    o.until_seconds = ParseShowTime(until_text);
    if (!o.until_seconds)
      return refuse("--until", player::ShowTimeRule(), until_text);
  }
  // Every output path follows one rule: its folder must already be there
  // (for --frames, the folder named), checked here, before the run.
  if (!frames_text.empty()) {
    if (const auto problem = FolderProblem(frames_text)) return fail("cannot write --frames '" + frames_text + "': " + *problem);
    o.frames_dir = frames_text;
  }
  for (const std::string& s : screenshot_texts) {
    // Split at the first equals sign, so a file name may contain more of them: "12.5=a=b.png"
    // writes to "a=b.png".
    const size_t eq = s.find('=');
    const auto t = eq == std::string::npos ? std::nullopt : ParseShowTime(s.substr(0, eq));
    // The order matters: without an equals sign `t` is empty and the test ends there, before eq +
    // 1 could wrap round to 0. The second half refuses "12.5=", which names no file.
    if (!t || eq + 1 >= s.size()) return refuse("--screenshot", "T=FILE, " + show_time + ", e.g. 12.5=shot.png", s);
    if (const auto problem = OutputFileProblem(s.substr(eq + 1)))
      return fail("cannot write --screenshot '" + s.substr(eq + 1) + "': " + *problem);
    o.screenshots.push_back({*t, s.substr(eq + 1)});
  }
  // Plain output files share one check, a row each. SharedOutputProblem has its own list of these
  // options, so a new output needs a row there too, or its clashes go unnoticed.
  for (const auto& [option, text, target] : {std::tuple{"--dos-stdout", &dos_stdout_text, &o.dos_stdout},
                                              std::tuple{"--trace", &trace_text, &o.trace},
                                              std::tuple{"--report", &report_text, &o.report}}) {
    if (text->empty()) continue;
    if (const auto problem = OutputFileProblem(*text))
      return fail(std::string("cannot write ") + option + " '" + *text + "': " + *problem);
    *target = *text;
  }
  if (!music_text.empty()) {
    if (const auto problem = InputFileProblem("--music", music_text)) return fail(*problem);
    o.music = music_text;
  }
  if (!play_text.empty()) {
    // --play puts its file into o.music as well, so one of the two files would be lost.
    if (!music_text.empty()) return fail("--play and --music exclude each other");
    if (const auto problem = InputFileProblem("--play", play_text)) return fail(*problem);
    // o.play chooses the module player and o.music holds the module. The check for overwritten
    // inputs looks at o.music and uses o.play only to name the option.
    o.play = o.music = play_text;
    // With a WAV to write, the song need not keep time with a sound device.
    if (!wav_text.empty()) o.headless = true;
  }
  if (!wav_text.empty()) {
    if (const auto problem = OutputFileProblem(wav_text)) return fail("cannot write --wav '" + wav_text + "': " + *problem);
    o.wav = wav_text;
  }
  if (gus_base_option->count() > 0) {
    // Tested before the value is read, so the clash is reported even when the base is malformed
    // too.
    if (no_gus) return fail("--gus-base and --no-gus exclude each other");
    const auto base = ParseGusBase(gus_base_text);
    if (!base) return refuse("--gus-base", "a port from 0x200 to 0x270 in steps of 0x10, e.g. 0x240", gus_base_text);
    o.gus_base = *base;
  }
  // 0 means no card. ParseGusBase starts at 0x200, so no given base can be mistaken for it.
  if (no_gus) o.gus_base = 0;
  if (!record_text.empty()) {
    // The name is judged before the folder, so a wrong ending is reported first when both are at
    // fault.
    if (!ContainerForName(record_text))
      return fail("--record '" + record_text + "': the video is MP4 or Matroska, so name it FILE.mp4 or FILE.mkv");
    if (const auto problem = OutputFileProblem(record_text)) return fail("cannot write --record '" + record_text + "': " + *problem);
    o.record = record_text;
    o.headless = true;
  }
  if (record_size_option->count() > 0) {
    const auto size = ParseRecordSize(record_size_text);
    if (!size)
      return refuse("--record-size", "WxH, even numbers from 64x48 up to 3840x2160 (4K), e.g. 1440x1080", record_size_text);
    o.record_width = size->first;
    o.record_height = size->second;
  }
  if (record_quality_text) {
    // Compared as written: "High" is refused.
    if (*record_quality_text != "standard" && *record_quality_text != "high")
      return fail("bad --record-quality '" + *record_quality_text + "': use standard or high");
    o.record_high_quality = *record_quality_text == "high";
  }
  // This must follow every assignment of a path to `o`: a path stored later would not be compared.
  // It catches, for example, --wav a.wav with --report ./a.wav, which are two names for one file.
  if (const auto problem = SharedOutputProblem(o)) return fail(*problem);
  return {o, 0, {}};
}

}  // namespace host
