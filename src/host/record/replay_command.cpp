/*
 * Turns the options of this run back into an argument list for another process. ReplayArguments
 * comes first, with the program named through SetReplayProgram as its first element; the caller
 * adds its own options, and AppendDosWords closes the list.
 */
#include "host/record/replay_command.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "player/run_stop.h"

namespace host {

std::string OwnExecutable() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "beatflash";
  return std::string(path, static_cast<size_t>(n));
}

namespace {

// A static inside a function is built on first use, so it is ready even for a call made during
// static initialization.
std::string& ReplayProgramName() {
  static std::string program;
  return program;
}

}  // namespace

void SetReplayProgram(std::string program) { ReplayProgramName() = std::move(program); }
const std::string& ReplayProgram() { return ReplayProgramName(); }

// Gives 0.1 as 0.10000000000000001. For 0.00001 the first form has an exponent, so it is written
// again with thirty decimals.
std::string ExactSeconds(double seconds) {
  char text[64];
  // Seventeen significant digits read back as the same double; a tiny
  // value gets fixed notation, which the option parser reads.
  std::snprintf(text, sizeof text, "%.17g", seconds);
  if (std::string(text).find('e') != std::string::npos) std::snprintf(text, sizeof text, "%.30f", seconds);
  return text;
}

std::vector<std::string> ReplayArguments(const Options& options, const std::vector<ScanCodeAt>& extra_keys) {
  std::vector<std::string> a = {ReplayProgram(), "--headless", "--quiet", "--machine", options.machine};
  if (options.clock) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", options.clock->hour, options.clock->minute,
                  options.clock->second);
    a.insert(a.end(), {"--clock", clock});
  }
  // A base of zero stands for no card, and is passed on as its own option rather than as an
  // address.
  if (options.gus_base == 0) {
    a.push_back("--no-gus");
  } else {
    char base[16];
    std::snprintf(base, sizeof base, "0x%X", options.gus_base);
    a.insert(a.end(), {"--gus-base", base});
  }
  // What the picture and the sound are made of: a stretch or a clip looks
  // and sounds as the run that starts it.
  a.insert(a.end(), {"--look", player::LookName(options.look), "--gain", ExactSeconds(options.line_gain_db)});
  if (options.record_view) a.insert(a.end(), {"--record-view", "inside"});
  if (!options.dos_dir.empty()) a.insert(a.end(), {"--dir", options.dos_dir.string()});
  if (options.music) a.insert(a.end(), {"--music", options.music->string()});
  // Adds one key byte as time and value, both decimal, such as 5000:30. The time is a whole number
  // of units, so no rounding can shift a key in the replay.
  auto scan_code = [&a](uint64_t at, uint8_t byte) {
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 ":%u", at, static_cast<unsigned>(byte));
    a.insert(a.end(), {"--scan-code", text});
  };
  // Each scripted press becomes two key bytes, the make code and later the same code with the
  // break bit. The list is grouped by source and not sorted by time: presses, then the run's own
  // scan codes, then extra_keys.
  for (const KeyPress& k : options.keys) {
    const player::KeyPressTimes t = player::KeyPressAt(k.at_seconds);
    scan_code(t.make, k.make_code);
    scan_code(t.release, static_cast<uint8_t>(k.make_code | machine::scancode::kBreakBit));
  }
  for (const ScanCodeAt& k : options.scan_codes) scan_code(k.at_units, k.byte);
  for (const ScanCodeAt& k : extra_keys) scan_code(k.at_units, k.byte);
  return a;
}

// The separator is added even when there are no words. Nothing may be appended afterwards, as it
// would count as a DOS word.
void AppendDosWords(const Options& options, std::vector<std::string>& args) {
  args.push_back("--");
  args.insert(args.end(), options.words.begin(), options.words.end());
}

}  // namespace host
