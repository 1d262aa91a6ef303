/*
 * Converts the options for a part of a recording, its frame rate and raw scan codes, and returns a
 * refusal or nothing. It reads o.record and o.until_seconds, so those must be converted before the
 * call. After a refusal `o` may be partly changed and should not be used.
 */
#include "host/cli/record_span_options.h"

#include <cinttypes>
#include <cstdio>

#include "machine/time.h"
#include "player/run_settings.h"

namespace host {
namespace {

constexpr double kStretchOverrunSeconds = 0.1;

// "ORIGIN:FROM:TO:THREADS:FILE", TO 0 for the end of the run.
std::optional<Options> ParseStretch(const std::string& text, Options o) {
  uint64_t origin = 0, from = 0, to = 0;
  int threads = 0, used = 0;
  // %n is not counted, so 4 means all the numbers were read; `used` stays 0 if the last colon is
  // missing. The file is the whole rest, colons included: "0:100:200:4:a:b.mp4" names "a:b.mp4".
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

std::optional<std::string> ConvertRecordSpan(const OptionTexts& texts, Options& o) {
  // This comes first because it sets o.record, which the checks below ask for.
  if (texts.record_stretch) {
    const std::optional<Options> with = ParseStretch(*texts.record_stretch, o);
    if (!with) return player::Refusal("--record-stretch", "ORIGIN:FROM:TO:THREADS:FILE", *texts.record_stretch);
    o = *with;
  }
  if (texts.from) {
    o.from_seconds = ParseShowTime(*texts.from);
    if (!o.from_seconds) return player::Refusal("--from", player::ShowTimeRule(), *texts.from);
    if (!o.record) return std::string("--from is for --record: it chooses where the video starts");
    if (o.until_seconds && *o.until_seconds <= *o.from_seconds) return std::string("--from must come before --until");
  }
  if (texts.record_fps) {
    for (int rate : kRecordRates) {
      // Compared as text, so "030" matches no rate.
      if (*texts.record_fps == std::to_string(rate)) o.record_fps = rate;
    }
    if (o.record_fps == 0) return player::Refusal("--record-fps", "30, 50 or 60", *texts.record_fps);
    if (!o.record) return std::string("--record-fps is for --record");
  }
  for (const std::string& text : texts.scan_codes) {
    uint64_t at = 0;
    unsigned byte = 0;
    char extra = 0;
    // A third conversion means trailing text: "100:28x" is refused.
    if (std::sscanf(text.c_str(), "%" SCNu64 ":%u%c", &at, &byte, &extra) != 2 || byte > 0xFF)
      return player::Refusal("--scan-code", "UNITS:BYTE", text);
    o.scan_codes.push_back({at, static_cast<uint8_t>(byte)});
  }
  return std::nullopt;
}

}  // namespace host
