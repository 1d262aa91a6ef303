// The page's entry points (called from web/page.js).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "web/page_show.h"

extern "C" {

// Runs the show to its end and returns its exit code. `words` are the DOS
// command-line words separated by newlines, `clock` is "HH:MM:SS".
EMSCRIPTEN_KEEPALIVE int bf_run(const char* machine, const char* clock, const char* words, double start_seconds,
                                int paused, double audio_rate) {
  web::PageSettings s;
  s.machine = machine;
  if (std::sscanf(clock, "%d:%d:%d", &s.clock_hour, &s.clock_minute, &s.clock_second) != 3) {
    std::fprintf(stderr, "beatflash: clock '%s' is not HH:MM:SS\n", clock);
    return 2;
  }
  for (std::string_view rest = words; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    if (end > 0) s.words.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  s.start_seconds = start_seconds;
  s.paused = paused != 0;
  s.audio_rate = audio_rate;
  return web::RunPageShow(s);
}

EMSCRIPTEN_KEEPALIVE void bf_prepare() { web::PrepareShow(); }

EMSCRIPTEN_KEEPALIVE void bf_control(int control, double value) {
  web::QueueControl(static_cast<web::Control>(control), value);
}

}  // extern "C"
