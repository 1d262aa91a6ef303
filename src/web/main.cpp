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

// The show's outline for these settings, found ahead of bf_run.
EMSCRIPTEN_KEEPALIVE void bf_survey(const char* query, const char* local_clock) {
  web::SurveyPageShow(query, local_clock);
}

// Runs the show to its end and returns its exit code; `audio_rate` is the
// audio context's, 0 without sound.
// `from_start`: at 0:00 and playing, whatever the address says ("watch again").
EMSCRIPTEN_KEEPALIVE int bf_run(const char* query, const char* local_clock, double audio_rate, int from_start) {
  return web::RunPageShow(query, local_clock, audio_rate, from_start != 0);
}

// A key pressed or released (KeyboardEvent.code); 1 when the show takes it.
EMSCRIPTEN_KEEPALIVE int bf_key(const char* code, int down, int repeat) {
  return web::QueuePageKey({code, down != 0, repeat != 0}) ? 1 : 0;
}

}  // extern "C"
