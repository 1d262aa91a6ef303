// The page's entry points (called from web/page.js).
#include <emscripten/emscripten.h>

#include <string>

#include "web/page_show.h"

extern "C" {

// Why the address's query (location.search) cannot start the show, or "".
// `local_clock` is the viewer's time of day, HH:MM:SS.
EMSCRIPTEN_KEEPALIVE const char* bf_check(const char* query, const char* local_clock) {
  static std::string problem;
  problem = web::PageSettingsProblem(query, local_clock);
  return problem.c_str();
}

// 1 when the address holds the picture at its start: the page then runs
// the show to there while its cover waits.
EMSCRIPTEN_KEEPALIVE int bf_starts_paused(const char* query, const char* local_clock) {
  return web::PageStartsPaused(query, local_clock) ? 1 : 0;
}

// Composes the song into the DOS folder while the cover waits, so that the
// survey and the first run find it ready.
EMSCRIPTEN_KEEPALIVE void bf_prepare() { web::PrepareShow(); }

// The show's outline for these settings, found ahead of bf_run.
EMSCRIPTEN_KEEPALIVE void bf_survey(const char* query, const char* local_clock) {
  web::SurveyPageShow(query, local_clock);
}

// Runs the show to its end and returns its exit code; `audio_rate` is the
// audio context's, 0 without sound.
// `again` ("watch again"): where the address says, playing.
EMSCRIPTEN_KEEPALIVE int bf_run(const char* query, const char* local_clock, double audio_rate, int again) {
  return web::RunPageShow(query, local_clock, audio_rate, again != 0);
}

// The pointer over the show: 0 moved, 1 on the seek bar at `fraction` of
// it (`released` once it lets go), 2 a tap that hides the bar, 3 "copy link".
EMSCRIPTEN_KEEPALIVE void bf_pointer(int kind, double fraction, int released) {
  web::QueuePagePointer({static_cast<web::PagePointerEvent::Kind>(kind), fraction, released != 0});
}

// The part start nearest `fraction` of the seek bar, for its hover label.
EMSCRIPTEN_KEEPALIVE const char* bf_chapter_near(double fraction, double reach) {
  static std::string label;
  label = web::ChapterNearOnBar(fraction, reach);
  return label.c_str();
}

// The help: every control's keys and what it does, a line each.
EMSCRIPTEN_KEEPALIVE const char* bf_help() {
  static const std::string table = web::HelpTable();
  return table.c_str();
}

// The page shows the picture at another size: the look painted again for it.
EMSCRIPTEN_KEEPALIVE void bf_repaint() { web::RepaintPageLook(); }

// A key pressed or released (KeyboardEvent.code); 1 when the show takes it.
EMSCRIPTEN_KEEPALIVE int bf_key(const char* code, int down, int repeat) {
  return web::QueuePageKey({code, down != 0, repeat != 0}) ? 1 : 0;
}

}  // extern "C"
