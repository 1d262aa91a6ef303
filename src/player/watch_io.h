// What a run watched in a window talks to, as interfaces without SDL: the
// wall clock, the audio device and the window itself. The SDL window and
// audio implement them; tests drive a watched run with fakes, and another
// front end (a browser page) can bring its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/frame_sink.h"

namespace host {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual double Seconds() = 0;  // monotonic, from any origin
  virtual void Sleep(double seconds) = 0;
};
// The host's steady clock.
WallClock& SystemWallClock();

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
  // Lets the device play out what is queued (at most `limit_seconds`).
  virtual void Drain(double limit_seconds) = 0;
  // Playback volume, after everything the recordings get.
  virtual void SetVolume(double db, bool muted) = 0;
  virtual uint64_t underruns() const = 0;
};

// The window's controls, as video players have them.
enum class Control {
  kPause,         // Space
  kBack,          // Left: 10 s back
  kForward,       // Right: 10 s forward
  kPreviousPart,  // Page Up
  kNextPart,      // Page Down
  kRestart,       // Home
  kVolumeUp,      // Up: +2 dB
  kVolumeDown,    // Down: -2 dB
  kMute,          // M
  kClip,          // R: marks a clip's start, then its end
};

// Where the window sends what the person at it does.
class ViewerInput {
 public:
  virtual ~ViewerInput() = default;
  virtual void OnControl(Control control) = 0;
  // One byte of scan code set 1 for the emulated keyboard.
  virtual void OnProgramKey(uint8_t byte) = 0;
  // The close button.
  virtual void OnClose() = 0;
};

class Viewer {
 public:
  virtual ~Viewer() = default;
  // Uploads `frame` (its own size) and presents it with the overlay line.
  virtual void Show(const machine::Frame& frame, double show_seconds) = 0;
  // Presents the last picture again (the overlay changed, the show is paused).
  virtual void Refresh() = 0;
  // The on-screen line over the picture; empty for none. `opacity` 0..1.
  virtual void SetOverlay(const std::string& text, double opacity) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Handles the window's pending events, sending what matters to `input`.
  virtual void PollInput(ViewerInput& input) = 0;
  // How pictures reach the screen, for the report ("software", "opengl").
  virtual std::string renderer() const = 0;
};

}  // namespace host
