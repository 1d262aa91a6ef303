/*
 * Shows how far a run has got on one terminal line, and works out the show's expected length. The
 * scheduler calls OnEvent at steps of show time; each call schedules the next, and Update decides
 * by host time whether to redraw. The text comes from the line maker given at construction. Finish
 * draws a last line if one was shown before.
 */
#include "host/run/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/marker_tags.h"
#include "player/window_title.h"

namespace host {
namespace {

// At 50 times real time this makes 500 checks a host second, but kRedrawEvery holds the drawing to
// about ten.
constexpr double kCheckEverySeconds = 0.1;  // of show time
constexpr auto kFirstDrawAfter = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// The planar 320x480 mode's refresh: 25.175 MHz over 800 dots by 525 lines.
constexpr double kRetraceFramesPerSecond = 25.175e6 / (800.0 * 525.0);

}  // namespace

double ExpectedShowSeconds(const std::vector<std::string>& dos_words, std::optional<double> until) {
  // Missing words count as empty ones, and `until` can only shorten the result.
  const auto word = [&](size_t i) { return i < dos_words.size() ? std::string_view(dos_words[i]) : std::string_view(); };
  const double seconds = LengthSeconds(PartSequenceLength(word(0), word(1)));
  return until ? std::min(*until, seconds) : seconds;
}

double LengthSeconds(const SequenceLength& length) {
  // A tick is 65536 PIT counts, about 54.9 ms: 91 ticks, 500 ms and 60 retrace frames make about
  // 6.5 seconds.
  return length.Ticks * 65536.0 / machine::kPitHz + length.DelayMs / 1000.0 +
         length.RetraceFrames / kRetraceFramesPerSecond;
}

std::string ProgressLine(double show_seconds, double expected_seconds, double host_seconds, int width) {
  const double share = expected_seconds > 0 ? std::clamp(show_seconds / expected_seconds, 0.0, 1.0) : 0.0;
  const double speed = host_seconds > 0 ? show_seconds / host_seconds : 0.0;
  // The show time left, divided by the speed: 60 of 180 seconds shown after 20 host seconds is
  // 3.0x, so 40 seconds are left and 10 of 30 places are filled.
  const double left = speed > 0 ? std::max(0.0, expected_seconds - show_seconds) / speed : 0.0;
  const int filled = static_cast<int>(std::lround(share * width));
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(static_cast<size_t>(width), '.');
  char buf[160];
  std::snprintf(buf, sizeof buf, "[%s] %3d%%  show %s / %s  %.1fx real time  %s left", bar.c_str(),
                static_cast<int>(share * 100), player::ClockText(show_seconds).c_str(), player::ClockText(expected_seconds).c_str(),
                speed, player::ClockText(left).c_str());
  return buf;
}

std::string RowText(const machine::MarkerLog& markers) {
  const auto& events = markers.events();
  // Searched from the end, so the first match is the row started last.
  const auto row = std::find_if(events.rbegin(), events.rend(),
                                [](const machine::MarkedEvent& e) { return e.tag == kRowStartMarker; });
  char where[64] = "before the first row";
  if (row != events.rend()) std::snprintf(where, sizeof where, "order %u  pattern %u  row %u", row->a, row->b, row->c);
  return where;
}

std::string PlayStatusLine(const machine::MarkerLog& markers, double show_seconds, double host_seconds) {
  const std::string where = RowText(markers);
  const double speed = host_seconds > 0 ? show_seconds / host_seconds : 0.0;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s  time %s.%d  %.1fx real time", where.c_str(), player::ClockText(show_seconds).c_str(),
                static_cast<int>(std::fmod(std::max(0.0, show_seconds), 1.0) * 10), speed);
  return buf;
}

ProgressBar::ProgressBar(machine::Machine& pc, double expected_seconds, bool enabled)
    : ProgressBar(
          pc,
          [expected_seconds](double show, double host, bool final) {
            // The final line takes the time reached as the whole length, so a run that ended early
            // still closes with a full bar; a run past its estimate raises the total with it.
            return ProgressLine(show, final ? show : std::max(expected_seconds, show), host, 30);
          },
          enabled) {}

// Without a terminal on stderr nothing is hooked or scheduled. The hook keeps `this`, so the bar
// must stay in place while its event can fire.
ProgressBar::ProgressBar(machine::Machine& pc, LineMaker line, bool enabled)
    : pc_(pc), line_(std::move(line)), enabled_(enabled && isatty(STDERR_FILENO)) {
  start_ = last_draw_ = std::chrono::steady_clock::now();
  if (!enabled_) return;
  event_ = pc_.scheduler().Hook(machine::EventId::kHostProgress, &ProgressBar::OnEvent, this);
  pc_.scheduler().Schedule(machine::EventId::kHostProgress, machine::SecondsToUnits(kCheckEverySeconds));
}

void ProgressBar::OnEvent(void* self, machine::Time due) {
  auto* bar = static_cast<ProgressBar*>(self);
  bar->Update(false);
  // Counted from `due`, so the checks keep an even spacing in show time.
  bar->pc_.scheduler().Schedule(machine::EventId::kHostProgress, due + machine::SecondsToUnits(kCheckEverySeconds));
}

void ProgressBar::Update(bool final) {
  const auto now = std::chrono::steady_clock::now();
  if (!final && (now - start_ < kFirstDrawAfter || now - last_draw_ < kRedrawEvery)) return;
  // A run too short to have drawn anything prints no final line either.
  if (final && !shown_) return;
  last_draw_ = now;
  shown_ = true;
  const double show = machine::UnitsToSeconds(pc_.now());
  const double host = std::chrono::duration<double>(now - start_).count();
  // `\r` goes back over the old line and `\033[K` clears what a shorter one would leave behind.
  std::fprintf(stderr, "\r%s\033[K%s", line_(show, host, final).c_str(), final ? "\n" : "");
  std::fflush(stderr);
}

void ProgressBar::Finish() {
  if (enabled_) Update(true);
}

}  // namespace host
