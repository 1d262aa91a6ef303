// What the page's face asks of the browser: the JavaScript side lives in
// web/page.js (Module.page). Every call but Wait returns at once; Wait
// unwinds the whole program to the browser's event loop and resumes it
// later (Asyncify), which is how a program that polls ports forever still
// lets the page run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

// The picture, RGBA bytes row by row, at the display's own size, shown at
// once; `show_seconds` is its show time.
void PagePresent(const uint8_t* rgba, int width, int height, double show_seconds);
// The picture shown stays, now at `show_seconds` of show time.
void PagePresentAgain(double show_seconds);
// The device pixels the picture is shown at, when the look shown is one
// the page's face paints itself (player/look/look_painter.h); 0 x 0 when
// the browser draws it (pixel, crt by WebGL).
struct PageSize {
  int width = 0, height = 0;
};
PageSize PagePaintedSize();
// Rows `from_row` .. `from_row + rows` of the painted look (`width` x
// `height` in all), RGBA bytes row by row.
void PagePresentPainted(const uint8_t* rgba, int width, int height, int from_row, int rows);
// The inside view's picture, RGBA bytes row by row: beside the show's, or,
// `alone`, in its place, until PageHideSide.
void PagePresentSide(const uint8_t* rgba, int width, int height, bool alone);
void PageHideSide();
// Stereo float frames at the audio context's rate, to be played next.
void PagePlay(const float* left_right, size_t frames);
// Drops the sound queued but not yet played (a seek).
void PageSilence();
// Holds the queued sound where it is (pause), or lets it play on.
void PageHoldSound(bool held);
// The playback gain (1: as the card puts it out).
void PageSetGain(double gain);
// The audio device's own delay, in seconds, and the gaps it has played.
double PageSoundLatency();
uint64_t PageSoundUnderruns();
void PageSetTitle(const std::string& title);
// The line over the picture, `opacity` 0..1; empty for none.
void PageSetOverlay(const std::string& text, double opacity);
// The look the picture is drawn in, by its name ("crt").
void PageSetLook(const std::string& name);
// What the page shows beside the picture: 0 playing, 1 paused, 2 seeking
// (to `seek_seconds` of show time).
void PageSetState(int state, double seek_seconds);
// Seconds of the clock the show keeps time with (the audio device's when
// sound runs).
double PageClock();
// False once the page has given up waiting for its sound device to start
// (it may still start later).
bool PageHasSound();
// The control bar as the core has it now (player/control_bar.h).
struct PageBar {
  double opacity = 0;
  bool paused = false;
  double fraction = 0;  // the position on the seek bar, 0..1
  double seconds = 0, total = 0;
  std::string time_text, part_text, volume_text;
  bool muted = false, full_screen = false, help = false;
};
void PageSetBar(const PageBar& bar);
// The part starts on the seek bar: "fraction<TAB>label" a line.
void PageSetChapters(const std::string& lines);
// Asks the browser for the whole screen (or out of it); returns the state
// it is going to.
bool PageSetFullScreen(bool on);
// Offers the picture on the canvas as a download called `name`.
bool PageSavePicture(const std::string& name);
// Puts a link to `query` (this page's address with it) on the clipboard.
bool PageCopyLink(const std::string& query);
// The text kept in local storage for the next visit ("" when none).
std::string PageLoadSettings();
void PageSaveSettings(const std::string& text);
// Returns to the browser for `milliseconds` (0: just long enough to paint
// and take input).
void PageWait(double milliseconds);

}  // namespace web
