/*
 * Carries calls from the C++ show to the JavaScript object Module.page and brings its answers back
 * as C++ types. The EM_JS bodies take plain numbers and pointers into the WebAssembly heap; the
 * functions in namespace web wrap them, passing strings as C strings and flags as 0 or 1. Pictures
 * and sound cross as subarray views, not copies, so their bytes hold only until the caller reuses
 * its buffer. Text is decoded during the call, so the C string need not outlive it.
 */
#include "web/page_bridge.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(void, bf_page_present, (const uint8_t* rgba, int width, int height, double show_seconds), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, show_seconds);
});
EM_JS(void, bf_page_present_again, (double show_seconds), { Module.page.presentAgain(show_seconds); });
// Two numbers come back in one int, the width above the low 16 bits: 1280 x 960 gives 1280 * 65536
// + 960 = 83887040. The height must stay below 65536 and the width below 32768, or PagePaintedSize
// unpacks something else.
EM_JS(int, bf_page_painted_size, (), {
  const size = Module.page.paintedSize();
  return size[0] * 65536 + size[1];
});
// The buffer holds only the band, so its length counts `rows`, while `height` is that of the whole
// painted picture.
EM_JS(void, bf_page_present_painted, (const uint8_t* rgba, int width, int height, int from_row, int rows), {
  Module.page.presentPainted(HEAPU8.subarray(rgba, rgba + width * rows * 4), width, height, from_row, rows);
});
EM_JS(void, bf_page_present_side, (const uint8_t* rgba, int width, int height, int alone), {
  Module.page.presentSide(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, alone !== 0);
});
EM_JS(void, bf_page_hide_side, (), { Module.page.hideSide(); });
// HEAPF32 is indexed in floats, not bytes, hence the shift: address 4096 is element 1024. A frame
// is two floats, left and right.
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
EM_JS(void, bf_page_set_look, (const char* name), { Module.page.setLook(UTF8ToString(name)); });
EM_JS(void, bf_page_set_state, (int state, double seek_seconds), { Module.page.setState(state, seek_seconds); });
EM_JS(double, bf_page_clock, (), { return Module.page.clock(); });
EM_JS(int, bf_page_has_sound, (), { return Module.page.sound.missing ? 0 : 1; });
// The flags arrive as ints and are compared with 0, so that the page's object holds true booleans.
EM_JS(void, bf_page_set_bar, (double opacity, int paused, double fraction, double seconds, double total,
                              const char* time_text, const char* part_text, const char* volume_text, int muted,
                              int full_screen, int help), {
  Module.page.setBar({ opacity, paused: paused !== 0, fraction, seconds, total, timeText: UTF8ToString(time_text),
    partText: UTF8ToString(part_text), volumeText: UTF8ToString(volume_text), muted: muted !== 0,
    fullScreen: full_screen !== 0, help: help !== 0 });
});
EM_JS(void, bf_page_set_chapters, (const char* lines), { Module.page.setChapters(UTF8ToString(lines)); });
EM_JS(int, bf_page_set_full_screen, (int on), { return Module.page.setFullScreen(on !== 0) ? 1 : 0; });
EM_JS(int, bf_page_save_picture, (const char* name), { return Module.page.savePicture(UTF8ToString(name)) ? 1 : 0; });
EM_JS(int, bf_page_copy_link, (const char* query), { return Module.page.copyLink(UTF8ToString(query)) ? 1 : 0; });
// The text is copied into the WebAssembly heap with _malloc, and the caller must free it. The size
// is counted in UTF-8 bytes plus the closing zero, so "é" needs 3.
EM_JS(char*, bf_page_load_settings, (), {
  const text = Module.page.loadSettings();
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
EM_JS(void, bf_page_save_settings, (const char* text), { Module.page.saveSettings(UTF8ToString(text)); });
// The one import that awaits: the C++ stack is suspended until the page's promise settles, and the
// browser can handle its events meanwhile.
EM_ASYNC_JS(void, bf_page_wait, (double milliseconds), { await Module.page.wait(milliseconds); });
// clang-format on

namespace web {

void PagePresent(const uint8_t* rgba, int width, int height, double show_seconds) {
  bf_page_present(rgba, width, height, show_seconds);
}
void PagePresentAgain(double show_seconds) { bf_page_present_again(show_seconds); }
// Division and remainder undo the packing: 83887040 gives 1280 and 960 again.
PageSize PagePaintedSize() {
  const int packed = bf_page_painted_size();
  return {packed / 65536, packed % 65536};
}
void PagePresentPainted(const uint8_t* rgba, int width, int height, int from_row, int rows) {
  bf_page_present_painted(rgba, width, height, from_row, rows);
}
void PagePresentSide(const uint8_t* rgba, int width, int height, bool alone) {
  bf_page_present_side(rgba, width, height, alone ? 1 : 0);
}
void PageHideSide() { bf_page_hide_side(); }
// An empty block makes no call to the page.
void PagePlay(const float* left_right, size_t frames) {
  if (frames) bf_page_play(left_right, static_cast<int>(frames));
}
void PageSilence() { bf_page_silence(); }
void PageHoldSound(bool held) { bf_page_hold_sound(held ? 1 : 0); }
void PageSetGain(double gain) { bf_page_set_gain(gain); }
double PageSoundLatency() { return bf_page_sound_latency(); }
// The count crosses as a double, which holds whole numbers exactly up to 2^53, more than an int
// could.
uint64_t PageSoundUnderruns() { return static_cast<uint64_t>(bf_page_sound_underruns()); }
void PageSetTitle(const std::string& title) { bf_page_set_title(title.c_str()); }
void PageSetOverlay(const std::string& text, double opacity) { bf_page_set_overlay(text.c_str(), opacity); }
void PageSetLook(const std::string& name) { bf_page_set_look(name.c_str()); }
void PageSetState(int state, double seek_seconds) { bf_page_set_state(state, seek_seconds); }
double PageClock() { return bf_page_clock(); }
bool PageHasSound() { return bf_page_has_sound() != 0; }
void PageSetBar(const PageBar& b) {
  bf_page_set_bar(b.opacity, b.paused, b.fraction, b.seconds, b.total, b.time_text.c_str(), b.part_text.c_str(),
                  b.volume_text.c_str(), b.muted, b.full_screen, b.help);
}
void PageSetChapters(const std::string& lines) { bf_page_set_chapters(lines.c_str()); }
bool PageSetFullScreen(bool on) { return bf_page_set_full_screen(on ? 1 : 0) != 0; }
bool PageSavePicture(const std::string& name) { return bf_page_save_picture(name.c_str()) != 0; }
bool PageCopyLink(const std::string& query) { return bf_page_copy_link(query.c_str()) != 0; }
// The string takes its own copy before the heap block is freed; the other order would read freed
// memory.
std::string PageLoadSettings() {
  char* text = bf_page_load_settings();
  std::string copy = text;
  std::free(text);
  return copy;
}
void PageSaveSettings(const std::string& text) { bf_page_save_settings(text.c_str()); }
void PageWait(double milliseconds) { bf_page_wait(milliseconds); }

}  // namespace web
