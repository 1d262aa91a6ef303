/*
 * Declares the command line to CLI11: each option's name, help text and the variable that receives
 * its value. Flags, --machine and the DOS words go straight into Options, while the other values
 * go into OptionTexts. Parsing happens later, so both objects must outlive the app's parse,
 * because CLI11 keeps references to them. Defaults and limits in the help come mostly from
 * constants and helpers, so they follow a change made there.
 */
#include "host/cli/option_registration.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "host/cli/range_text.h"
#include "host/cli/version.h"
#include "player/controls.h"

namespace host {
namespace {

// What --help says after the options: the DOS words, times, keys (the
// player core's table, as the window's help shows it), exit codes.
std::string HelpFooter() {
  std::string footer =
      "WORDs after the options are the DOS command line, e.g. `beatflash -- -ei ääniä`.\n"
      "Times T are show time in seconds (12.5) or minutes and seconds (1:02.5).\n"
      "\n"
      "Keys in the window (--play on a terminal: Space, Left, Right, Esc and q):\n";
  for (const std::string& line : player::HelpLines()) footer += "  " + line + "\n";
  // This text restates results decided elsewhere and has to be kept in step by hand. For example,
  // main returns 1 when RunShow throws, and the parser's own exit code when the command line is
  // refused.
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

void RegisterOptions(CLI::App& app, Options& o, OptionTexts& t) {
  // A default-constructed Options supplies the defaults the help shows, so changing one in the
  // struct changes the text too.
  const Options defaults;
  app.footer(HelpFooter());
  app.add_flag("--headless", o.headless, "run without a window, as fast as the host can (the default without a display)");
  app.add_flag("--fullscreen", o.fullscreen, "start the window on the whole screen (Alt+Enter toggles)");
  app.add_option("--scale", t.scale,
                 "window picture size N x 320x240, N " + ScaleRangeText() + " (default: the largest that fits)");
  app.add_option("--look", t.look,
                 "how the picture is enlarged in the window, F12 and --record: pixel (blocks), sharp (even pixels) "
                 "or crt (scan lines and mask, as a VGA monitor) (default " + player::LookName(defaults.look) +
                     "); L cycles it in the window");
  app.add_option("--frames", t.frames, "write every displayed frame to DIR as frame_NNNNNN.png");
  // An option that collects several values would otherwise swallow the plain words after it. With
  // extra arguments off, each --screenshot takes one value, so in `--screenshot 5=a.png foo` the
  // word foo goes to the DOS command line.
  app.add_option("--screenshot", t.screenshots,
                 "write the frame shown at show time T to FILE (PNG): T=FILE; repeatable")
      ->allow_extra_args(false);
  app.add_flag("--quiet", o.quiet, "no progress bar on standard error");
  app.add_option("--gain", t.gain,
                 "gain in dB after the sound card's output, " + GainRangeText() + " (default " +
                     NumberText(defaults.line_gain_db) + ")");
  app.add_option("--dir", t.dir,
                 "the DOS current directory: the program reads its files from DIR (default: a folder holding only "
                 "the show's own song)");
  app.add_option("--clock", t.clock, "DOS clock at start, HH:MM:SS (default: the host's local time)");
  // CLI11 accepts any word here: the three names in the help are not enforced by this
  // registration, and o.machine gets the word as typed.
  app.add_option("--machine", o.machine, "PC to emulate: 386, 486 or pentium (default " + defaults.machine + ")");
  // One value for each mention, as with --screenshot: two keys need `--key 5:esc --key 7:space`.
  app.add_option("--key", t.keys,
                 "press and release a key at show time T: T:NAME (esc, space, enter, tab, backspace, minus, equal, a letter, a digit); repeatable")
      ->allow_extra_args(false);
  app.add_option("--until", t.until, "end the show at show time T as Esc does");
  app.add_option("--start", t.start, "start watching at show time T (the window runs the show up to T first)");
  app.add_option("--dos-stdout", t.dos_stdout, "DOS standard output goes to FILE, as with > FILE");
  app.add_option("--trace", t.trace, "write one line per port access and interrupt to FILE");
  app.add_option("--report", t.report, "write a JSON summary of the run to FILE");
  app.add_option("--music", t.music, "play FILE: it appears in the DOS folder as musiikki.s3m (read only)");
  // Has a text of its own here, apart from --music, though OptionFilesProblem later finds the file
  // of either in o.music.
  app.add_option("--play", t.play,
                 "play the S3M module FILE through the show's player and sound card, without the show, to its end "
                 "or " + ShowTimeText(kLongestShowTime) +
                     " (to the sound device, in a window that shows the inside view when there is a display; with "
                     "--wav as fast as the host can)");
  app.add_option("--wav", t.wav, "record the sound to FILE (16-bit stereo WAV, 48000 Hz)");
  app.add_option("--gus-base", t.gus_base,
                 "I/O base of the sound card: a port " + GusBaseRangeText() + " (default " + GusBaseText(defaults.gus_base) +
                     ")");
  app.add_flag("--no-gus", t.no_gus, "a PC without the sound card");
  // The options that shape a recording follow. None of them is declared to CLI11 as needing
  // --record, so the parser by itself accepts `--record-fps 30` alone.
  app.add_option("--record", t.record,
                 "render the show headless into a video (H.264 and AAC) at FILE.mp4 or FILE.mkv, with ffmpeg");
  app.add_option("--record-size", t.record_size,
                 "picture size of --record, WxH up to " + RecordSizeText(kMaxRecordWidth, kMaxRecordHeight) +
                     " (default " + RecordSizeText(defaults.record_width, defaults.record_height) +
                     "); the 4:3 picture is centred in it");
  app.add_option("--record-quality", t.record_quality,
                 "encoding of --record: standard (default) or high (a slower encoding, about twice the file)");
  app.add_option("--record-view", t.record_view,
                 "what --record shows beside the show: inside (the sound card's voices, the pattern, the "
                 "interrupts, the palette and the parts, side by side with the show)");
  app.add_option("--from", t.from,
                 "record from show time T to --until or the end; the video starts at T with the sound of that moment");
  app.add_option("--record-fps", t.record_fps,
                 "a constant-rate video of 30, 50 or 60 frames a second, each the picture on screen at its moment "
                 "(default: the program's own frame times)");
  // For the processes a recording or a clip starts; not listed in --help.
  app.add_option("--record-stretch", t.record_stretch)->group("");
  // Takes one value for each mention, as --key does, so the words after it stay DOS words.
  app.add_option("--scan-code", t.scan_codes)->group("")->allow_extra_args(false);
  // A name without dashes makes this positional, and -1 lets it take any number of words.
  // Everything after `--` lands here even with a leading dash, as `-ei` does in the footer's
  // example.
  app.add_option("words", o.words, "the DOS command line")->expected(-1);
  // How --help names each value: files FILE, folders DIR.
  for (const char* file_option : {"--dos-stdout", "--trace", "--report", "--music", "--play", "--wav", "--record"})
    app.get_option(file_option)->type_name("FILE");
  // get_option throws for a name that is not registered, so these loops must stay below the
  // add_option calls, and an option renamed above must be renamed here as well.
  for (const char* dir_option : {"--frames", "--dir"}) app.get_option(dir_option)->type_name("DIR");
  // These shapes only change how --help prints the value: `30|50|60` does not make CLI11 refuse
  // 25. The list's type is spelled out because a loop cannot deduce it from nested braces.
  for (const auto& [option, shape] : std::initializer_list<std::pair<const char*, const char*>>{
           {"--screenshot", "T=FILE"}, {"--key", "T:NAME"}, {"--until", "T"}, {"--start", "T"},
           {"--clock", "HH:MM:SS"}, {"--machine", "386|486|pentium"}, {"--gus-base", "0x2X0"},
           {"--record-size", "WxH"}, {"--record-quality", "standard|high"}, {"--from", "T"},
           {"--record-fps", "30|50|60"}, {"--record-view", "inside"}, {"--scale", "N"},
           {"--look", "pixel|sharp|crt"}, {"--gain", "DB"}, {"words", "WORD"}})
    app.get_option(option)->type_name(shape);
  // CLI11 ends the parse with an exception when it meets this flag, so the code that calls parse
  // has to turn that into the printed text and an exit code.
  app.set_version_flag("--version", VersionText(), "print the version and the commit it was built from");
  // Plain words all go to `words`, so what this refuses is an unknown option: a mistyped
  // `--fulscreen` is an error unless it comes after `--`.
  app.allow_extras(false);
}

}  // namespace host
