#include "host/cli/record_span_options.h"

#include <cinttypes>
#include <cstdio>

#include "machine/time.h"

namespace host {
namespace {

constexpr double kStretchOverrunSeconds = 0.1;

// "ORIGIN:FROM:TO:THREADS:FILE", TO 0 for the end of the run.
std::optional<Options> ParseStretch(const std::string& text, Options o) {
  uint64_t origin = 0, from = 0, to = 0;
  int threads = 0, used = 0;
  if (std::sscanf(text.c_str(), "%" SCNu64 ":%" SCNu64 ":%" SCNu64 ":%d:%n", &origin, &from, &to, &threads, &used) != 4 ||
      used == 0 || static_cast<size_t>(used) >= text.size() || from < origin || (to != 0 && to <= from) || threads < 0)
    return std::nullopt;
  RecordStretchRequest r{origin, from, std::nullopt, threads};
  if (to != 0) r.to = to;
  o.record_stretch = r;
  o.record = text.substr(static_cast<size_t>(used));
  o.headless = o.quiet = true;
  // The run goes a little past the stretch, so that its last frame is completed.
  if (r.to) o.until_seconds = machine::UnitsToSeconds(*r.to) + kStretchOverrunSeconds;
  return o;
}

}  // namespace

void AddRecordSpanOptions(CLI::App& app, RecordSpanTexts& texts) {
  app.add_option("--from", texts.from,
                 "record from show time T to --until or the end; the video starts at T with the sound of that moment")
      ->type_name("T");
  app.add_option("--record-fps", texts.fps,
                 "a constant-rate video of 30, 50 or 60 frames a second, each the picture on screen at its moment "
                 "(default: the program's own frame times)")
      ->type_name("30|50|60");
  // For the processes a recording or a clip starts; not for people.
  app.add_option("--record-stretch", texts.stretch)->group("");
  app.add_option("--scan-code", texts.scan_codes)->group("")->allow_extra_args(false);
}

std::optional<std::string> ApplyRecordSpanOptions(const RecordSpanTexts& texts, Options& o) {
  if (texts.stretch) {
    const std::optional<Options> with = ParseStretch(*texts.stretch, o);
    if (!with) return "--record-stretch: use ORIGIN:FROM:TO:THREADS:FILE, not '" + *texts.stretch + "'";
    o = *with;
  }
  if (texts.from) {
    o.from_seconds = ParseShowTime(*texts.from);
    if (!o.from_seconds)
      return "--from: use a show time from 0 to 60:00 in seconds or minutes:seconds, e.g. 30 or 1:15, not '" +
             *texts.from + "'";
    if (!o.record) return std::string("--from is for --record: it chooses where the video starts");
    if (o.until_seconds && *o.until_seconds <= *o.from_seconds) return std::string("--from must come before --until");
  }
  if (texts.fps) {
    for (int rate : kRecordRates) {
      if (*texts.fps == std::to_string(rate)) o.record_fps = rate;
    }
    if (o.record_fps == 0) return "--record-fps: use 30, 50 or 60, not '" + *texts.fps + "'";
    if (!o.record) return std::string("--record-fps is for --record");
  }
  for (const std::string& text : texts.scan_codes) {
    uint64_t at = 0;
    unsigned byte = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%" SCNu64 ":%u%c", &at, &byte, &extra) != 2 || byte > 0xFF)
      return "--scan-code: use UNITS:BYTE, not '" + text + "'";
    o.scan_codes.push_back({at, static_cast<uint8_t>(byte)});
  }
  return std::nullopt;
}

}  // namespace host
