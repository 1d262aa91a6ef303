// The command line of the beatflash executable.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/gf1_card.h"
#include "player/key_names.h"
#include "player/line_gain.h"
#include "player/look/look.h"
#include "player/run_settings.h"

namespace host {

struct KeyPress {
  double at_seconds = 0;
  uint8_t make_code = 0;
};

struct ScreenshotRequest {
  double at_seconds = 0;
  std::filesystem::path file;
};

// A key byte at an exact virtual time (machine units): the window's live
// keys, handed to a replay in another process.
struct ScanCodeAt {
  uint64_t at_units = 0;
  uint8_t byte = 0;
};

// One stretch of a recording encoded side by side, for the process that
// encodes it (times in machine units): see host/record/record_span.h.
struct RecordStretchRequest {
  uint64_t origin = 0, from = 0;
  std::optional<uint64_t> to;
  int threads = 0;
};

using player::ClockTime;

struct Options {
  bool headless = false;
  bool fullscreen = false;
  int scale = 0;  // 0 = the largest that fits
  player::Look look = player::kDefaultLook;  // how the window, F12 and --record enlarge the picture
  std::optional<std::filesystem::path> frames_dir;
  std::vector<ScreenshotRequest> screenshots;
  bool quiet = false;  // no progress bar
  double line_gain_db = player::kDefaultLineGainDb;  // gain after the sound card's DAC
  std::filesystem::path dos_dir;  // the DOS current directory
  std::optional<ClockTime> clock;
  std::string machine = "486";
  std::vector<KeyPress> keys;
  std::optional<double> until_seconds;
  std::optional<double> start_seconds;  // watch from this show time (a replay to it)
  std::optional<std::filesystem::path> dos_stdout;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> music;  // appears in the DOS folder as "musiikki.s3m"
  std::optional<std::filesystem::path> play;   // the module player instead of the show (the module is `music`)
  std::optional<std::filesystem::path> record;  // an MP4 of the show (runs headless)
  int record_width = 1440, record_height = 1080;
  bool record_high_quality = false;  // --record-quality high
  bool record_view = false;  // --record-view inside: the inside view beside the show in the video
  std::optional<std::filesystem::path> wav;
  // The stretch and timing of --record (cli/record_span_options.cpp).
  std::optional<double> from_seconds;  // --from
  int record_fps = 0;                  // --record-fps; 0: the program's own frame times
  std::optional<RecordStretchRequest> record_stretch;  // hidden: this run encodes one stretch
  std::vector<ScanCodeAt> scan_codes;                  // hidden: key bytes replayed exactly
  uint16_t gus_base = machine::Gf1Card::kDefaultBase;  // I/O base of the GF1 card; 0: no card
  std::vector<std::string> words;  // the DOS command line, as given
};

struct ParseResult {
  std::optional<Options> options;  // empty when the run should not start
  int exit_code = 0;               // for an empty result: 0 after --help, 2 on a mistake
  std::string message;             // what to print (help text or one error line)
};

ParseResult ParseOptions(int argc, const char* const* argv);

// The ranges of the number options.
constexpr int kMaxScale = 16;
constexpr double kMinGainDb = -40, kMaxGainDb = 20;
using player::kLongestShowTime;  // also the longest --play
constexpr uint16_t kLowestGusBase = 0x200, kHighestGusBase = 0x270, kGusBaseStep = 0x10;

// A window scale: a whole number from 1 to kMaxScale.
std::optional<int> ParseScale(const std::string& text);
// Gain in dB: a decimal number, optionally signed, from kMinGainDb to kMaxGainDb.
std::optional<double> ParseGain(const std::string& text);

// --key's names (player/key_names.h).
using player::MakeCodeForKeyName;
// The smallest and the largest --record-size (4K).
constexpr int kMinRecordWidth = 64, kMinRecordHeight = 48;
constexpr int kMaxRecordWidth = 3840, kMaxRecordHeight = 2160;
// "WxH" with even sides from the smallest to the largest size.
std::optional<std::pair<int, int>> ParseRecordSize(const std::string& text);
// A sound-card base, hexadecimal with or without 0x: kLowestGusBase to
// kHighestGusBase in steps of kGusBaseStep, or empty.
std::optional<uint16_t> ParseGusBase(const std::string& text);
// Show time in seconds (player/run_settings.h).
using player::ParseShowTime;

}  // namespace host
