// The command line of the beatflash executable.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/gf1_card.h"
#include "player/key_names.h"
#include "player/line_gain.h"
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

using player::ClockTime;

struct Options {
  bool headless = false;
  bool fullscreen = false;
  int scale = 0;  // 0 = the largest that fits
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
  std::optional<std::filesystem::path> wav;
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
using player::kLongestShowTime;

// A window scale: a whole number from 1 to kMaxScale.
std::optional<int> ParseScale(const std::string& text);
// Gain in dB: a decimal number, optionally signed, from kMinGainDb to kMaxGainDb.
std::optional<double> ParseGain(const std::string& text);

// --key's names (player/key_names.h).
using player::MakeCodeForKeyName;
// The largest --record-size (4K).
constexpr int kMaxRecordWidth = 3840, kMaxRecordHeight = 2160;
// "WxH" with even sides of at least 64x48 and at most 4K.
std::optional<std::pair<int, int>> ParseRecordSize(const std::string& text);
// A sound-card base, hexadecimal with or without 0x: 0x200..0x270 in steps
// of 0x10, or empty.
std::optional<uint16_t> ParseGusBase(const std::string& text);
// Show time in seconds (player/run_settings.h).
using player::ParseShowTime;

}  // namespace host
