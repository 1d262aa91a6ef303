#include "web/page_bridge.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, bf_page_present, (const uint8_t* rgba, int width, int height, double due_clock), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, due_clock);
});
EM_JS(void, bf_page_play, (const float* left_right, int frames), {
  Module.page.play(HEAPF32.subarray(left_right >> 2, (left_right >> 2) + frames * 2));
});
EM_JS(void, bf_page_silence, (), { Module.page.silence(); });
EM_JS(void, bf_page_show_time, (const char* title, double seconds), { Module.page.showTime(UTF8ToString(title), seconds); });
EM_JS(void, bf_page_set_state, (int state, double seek_seconds), { Module.page.setState(state, seek_seconds); });
EM_JS(double, bf_page_clock, (), { return Module.page.clock(); });
EM_JS(int, bf_page_has_sound, (), { return Module.page.sound.missing ? 0 : 1; });
EM_ASYNC_JS(void, bf_page_wait, (double milliseconds), { await Module.page.wait(milliseconds); });
// clang-format on

namespace web {

void PagePresent(const uint8_t* rgba, int width, int height, double due_clock) {
  bf_page_present(rgba, width, height, due_clock);
}
void PagePlay(const float* left_right, size_t frames) {
  if (frames) bf_page_play(left_right, static_cast<int>(frames));
}
void PageSilence() { bf_page_silence(); }
void PageShowTime(const std::string& title, double show_seconds) { bf_page_show_time(title.c_str(), show_seconds); }
void PageSetState(int state, double seek_seconds) { bf_page_set_state(state, seek_seconds); }
double PageClock() { return bf_page_clock(); }
bool PageHasSound() { return bf_page_has_sound() != 0; }
void PageWait(double milliseconds) { bf_page_wait(milliseconds); }

}  // namespace web
