#include "web/page_bridge.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, bf_page_present, (const uint8_t* rgba, int width, int height, double show_seconds), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, show_seconds);
});
EM_JS(void, bf_page_play, (const float* left_right, int frames), {
  Module.page.play(HEAPF32.subarray(left_right >> 2, (left_right >> 2) + frames * 2));
});
EM_JS(void, bf_page_silence, (), { Module.page.silence(); });
EM_JS(void, bf_page_hold_sound, (int held), { Module.page.holdSound(held !== 0); });
EM_JS(void, bf_page_set_gain, (double gain), { Module.page.setGain(gain); });
EM_JS(double, bf_page_sound_latency, (), { return Module.page.soundLatency(); });
EM_JS(double, bf_page_sound_underruns, (), { return Module.page.soundUnderruns(); });
EM_JS(void, bf_page_set_title, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });
EM_JS(void, bf_page_set_overlay, (const char* text, double opacity), { Module.page.setOverlay(UTF8ToString(text), opacity); });
EM_JS(void, bf_page_set_state, (int state, double seek_seconds), { Module.page.setState(state, seek_seconds); });
EM_JS(double, bf_page_clock, (), { return Module.page.clock(); });
EM_JS(int, bf_page_has_sound, (), { return Module.page.sound.missing ? 0 : 1; });
EM_ASYNC_JS(void, bf_page_wait, (double milliseconds), { await Module.page.wait(milliseconds); });
// clang-format on

namespace web {

void PagePresent(const uint8_t* rgba, int width, int height, double show_seconds) {
  bf_page_present(rgba, width, height, show_seconds);
}
void PagePlay(const float* left_right, size_t frames) {
  if (frames) bf_page_play(left_right, static_cast<int>(frames));
}
void PageSilence() { bf_page_silence(); }
void PageHoldSound(bool held) { bf_page_hold_sound(held ? 1 : 0); }
void PageSetGain(double gain) { bf_page_set_gain(gain); }
double PageSoundLatency() { return bf_page_sound_latency(); }
uint64_t PageSoundUnderruns() { return static_cast<uint64_t>(bf_page_sound_underruns()); }
void PageSetTitle(const std::string& title) { bf_page_set_title(title.c_str()); }
void PageSetOverlay(const std::string& text, double opacity) { bf_page_set_overlay(text.c_str(), opacity); }
void PageSetState(int state, double seek_seconds) { bf_page_set_state(state, seek_seconds); }
double PageClock() { return bf_page_clock(); }
bool PageHasSound() { return bf_page_has_sound() != 0; }
void PageWait(double milliseconds) { bf_page_wait(milliseconds); }

}  // namespace web
