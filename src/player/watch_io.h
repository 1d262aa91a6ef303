// What a watched run talks to, as interfaces without an operating system:
// the wall clock, the audio device, the picture with its input, and a stop
// asked for from outside. Each face brings its own (the SDL window and
// audio, the page's canvas and Web Audio); tests drive a watched run with
// fakes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/frame_sink.h"
#include "player/control_bar.h"
#include "player/controls.h"
#include "player/look/look.h"

namespace player {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual double Seconds() = 0;  // monotonic, from any origin
  // Lets `seconds` pass: a window blocks, the page returns to the browser
  // (0: just long enough for the face to paint and take input).
  virtual void Sleep(double seconds) = 0;
};

// The audio device. It takes the card's own frames and plays them at its
// own pace, which is the clock of a watched run.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Interleaved stereo frames at the card's output rate, `voices` active.
  virtual void Play(int voices, const int16_t* left_right, size_t frames) = 0;
  // Blocks while more than the device's target is queued; starts playback
  // once the queue first reaches it.
  virtual void WaitForRoom() = 0;
  // Keeps at least `seconds` queued from now on (never less than the
  // device's own target): room for a slow presentation.
  virtual void SetQueueTarget(double seconds) = 0;
  virtual double QueuedSeconds() = 0;
  // Sound taken from the queue but not yet heard (the device's own buffer).
  virtual double LatencySeconds() = 0;
  // True once playback has started (and until a Flush).
  virtual bool playing() = 0;
  // A paused device plays nothing and keeps what is queued, sample for sample.
  virtual void SetPaused(bool paused) = 0;
  // Drops everything queued; the next sound starts a new stream (a seek).
  virtual void Flush() = 0;
  // No more sound comes (the program has ended): the device plays out what
  // is queued, unpaused, and running dry is its end, not an underrun.
  virtual void EndOfSound() = 0;
  // EndOfSound, then waits while the device plays out what is queued (at
  // most `limit_seconds`).
  virtual void Drain(double limit_seconds) = 0;
  // Playback volume, after everything the recordings get.
  virtual void SetVolume(double db, bool muted) = 0;
  virtual uint64_t underruns() const = 0;
  // False while nothing is heard from it (the page's device that did not
  // start in time): the title then says "no sound".
  virtual bool audible() { return true; }
};

// A stop asked for from outside the show (Ctrl+C in the terminal).
class StopCheck {
 public:
  virtual ~StopCheck() = default;
  // True once for each request: the run then ends as Esc ends it.
  virtual bool TakeStop() = 0;
};

// Where a face keeps the listening settings between runs (player/listen_settings.h).
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string Load() = 0;  // "" when nothing is kept yet
  virtual void Save(const std::string& text) = 0;
};

// Where a watched run is, for a face that shows it beside the picture.
enum class WatchState {
  kSeeking,  // a replay on its way to a show time
  kPlaying,
  kPaused,
};

// Where the face sends what the person at it does.
class ViewerInput {
 public:
  virtual ~ViewerInput() = default;
  virtual void OnControl(Control control) = 0;
  // The pointer moved or pressed over the show: the control bar shows.
  virtual void OnPointer() = 0;
  // A press or drag on the seek bar at `seconds`; `released` once it lets
  // go. The picture follows the drag where a replay there is quick enough,
  // otherwise it seeks on release.
  virtual void OnSeekDrag(double seconds, bool released) = 0;
  // A tap on the picture while the bar shows: the bar goes at once (it
  // stays while paused).
  virtual void OnHideBar() {}
  // The face's "copy link" button: a link to the moment shown.
  virtual void OnCopyLink() {}
  // One byte of scan code set 1 for the emulated keyboard.
  virtual void OnProgramKey(uint8_t byte) = 0;
  // The close button: the show ends as Esc ends it, paused or not.
  virtual void OnClose() = 0;
};

class Viewer {
 public:
  virtual ~Viewer() = default;
  // Uploads `frame` (its own size) and presents it with the overlay line.
  virtual void Show(const machine::Frame& frame, double show_seconds) = 0;
  // Presents the last picture again (the overlay changed, the show is paused).
  virtual void Refresh() = 0;
  // A second picture for the next Show: beside the show's, or, `alone`, in
  // its place; null for the show's picture only. A face without room for
  // it leaves it out.
  virtual void SetSidePicture(const machine::Frame* /*picture*/, bool /*alone*/) {}
  // The on-screen line over the picture; empty for none. `opacity` 0..1.
  virtual void SetOverlay(const std::string& text, double opacity) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // How the picture is enlarged from now on; a viewer with only one way of
  // drawing keeps it.
  virtual void SetLook(Look /*look*/) {}
  // Where the run is; `seek_seconds` is the target while seeking.
  virtual void SetState(WatchState /*state*/, double /*seek_seconds*/) {}
  // The control bar as it is now; drawn over the picture at the next Show or Refresh.
  virtual void SetControlBar(const ControlBarState& /*bar*/) {}
  // Turns the whole screen on or off; returns whether it is on now.
  virtual bool SetFullScreen(bool /*on*/) { return false; }
  // Saves the picture shown (F12); returns the name of the picture saved,
  // "" when none was.
  virtual std::string SaveScreenshot() { return ""; }
  // Copies a link to the picture shown (paused: one that opens paused);
  // returns the link copied, "" when none was.
  virtual std::string CopyLink(bool /*paused*/) { return ""; }
  // False for a face with no picture (the module player's terminal): no
  // frame is composed for it, and it is looked at every few milliseconds.
  virtual bool ShowsPictures() const { return true; }
  // Handles the face's pending input, sending what matters to `input`.
  virtual void PollInput(ViewerInput& input) = 0;
  // How pictures reach the screen, for the report ("software", "opengl").
  virtual std::string renderer() const = 0;
};

}  // namespace player
