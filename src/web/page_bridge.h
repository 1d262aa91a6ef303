// What the page's host asks of the browser: the JavaScript side lives in
// web/page.js (Module.page). Every call but Wait returns at once; Wait
// unwinds the whole program to the browser's event loop and resumes it
// later (Asyncify), which is how a program that polls ports forever still
// lets the page run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

// The picture, RGBA bytes row by row, at the display's own size: shown
// when PageClock() reaches `due_clock` (when its sound is heard), or at
// once when that is negative (a picture held paused or after a seek).
void PagePresent(const uint8_t* rgba, int width, int height, double due_clock);
// Stereo float frames at the audio context's rate, to be played next.
void PagePlay(const float* left_right, size_t frames);
// Drops the sound queued but not yet played (pause, seek).
void PageSilence();
// The title with the show time and part, and the show time itself.
void PageShowTime(const std::string& title, double show_seconds);
// What the page shows beside the picture: 0 playing, 1 paused, 2 seeking
// (to `seek_seconds` of show time, or negative when not known yet).
void PageSetState(int state, double seek_seconds = -1);
// Seconds of the clock the show keeps time with (the audio device's when
// sound runs).
double PageClock();
// False once the page has given up waiting for its sound device to start
// (it may still start later).
bool PageHasSound();
// Returns to the browser for `milliseconds` (0: just long enough to paint
// and take input; negative: until the next control arrives).
void PageWait(double milliseconds);

}  // namespace web
