// The page's devices for the player core (player/watch_io.h): the clock of
// the audio context, Web Audio as the sound device, the canvas as the
// picture, and the keys the browser passed in.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "player/look/look_painter.h"
#include "player/watch_io.h"
#include "web/sound_resampler.h"

namespace web {

class PageWallClock final : public player::WallClock {
 public:
  double Seconds() override;
  void Sleep(double seconds) override;
};

// The sound queued in the browser is counted here from what was sent and
// the audio clock: the browser's queue plays from the moment it has a
// little sound, and has at least as much as is counted.
class PageSound final : public player::SoundDevice {
 public:
  static constexpr double kQueueTarget = 0.050;  // seconds kept ready for the audio device
  // The machine waits only once this much more than the target is queued,
  // so it returns to the browser a few times a frame, not at every block.
  static constexpr double kWaitBatch = 0.020;
  // A machine that cannot keep up never finds the queue full: it still
  // hands control back this often (seconds of the page's clock), so the
  // page keeps taking input and painting instead of freezing.
  static constexpr double kLongestHold = 0.100;

  explicit PageSound(double rate) : rate_(rate), resampler_(rate) {}

  void Play(int voices, const int16_t* left_right, size_t frames) override;
  void WaitForRoom() override;
  void SetQueueTarget(double seconds) override;
  double QueuedSeconds() override;
  double LatencySeconds() override;
  bool playing() override { return started_; }
  void SetPaused(bool paused) override;
  void Flush() override;
  void EndOfSound() override;
  void Drain(double limit_seconds) override;
  void SetVolume(double db, bool muted) override;
  uint64_t underruns() const override;
  bool audible() override;

 private:
  double rate_;
  SoundResampler resampler_;
  std::vector<float> out_;
  double end_ = 0;  // the page clock's time at which what was sent has played
  double target_ = kQueueTarget;
  bool started_ = false;
  bool paused_ = false;
  double held_seconds_ = 0;  // queued when paused
  double handed_back_at_ = 0;  // the page clock's time of the last hand-back
};

// Volume and mute between visits, in the browser's local storage.
class PageSettingsStore final : public player::SettingsStore {
 public:
  std::string Load() override;
  void Save(const std::string& text) override;
};

// A key as the browser saw it (KeyboardEvent.code).
struct PageKeyEvent {
  std::string code;
  bool down = false;
  bool repeat = false;
};

// What the pointer or a finger did over the show.
struct PagePointerEvent {
  enum class Kind { kMoved, kSeekBar, kHideBar, kCopyLink };
  Kind kind = Kind::kMoved;
  double fraction = 0;    // kSeekBar: where on the bar, 0..1
  bool released = false;  // kSeekBar: it let go there
};

class PageViewer final : public player::Viewer {
 public:
  PageViewer() = default;
  // `query`: the address's, for links to a moment.
  explicit PageViewer(std::string query) : query_(std::move(query)) {}

  // Takes a key for the show; false when the show leaves it to the browser.
  bool QueueKey(const PageKeyEvent& key);
  void QueuePointer(const PagePointerEvent& event) { inputs_.push_back(event); }

  void Show(const machine::Frame& frame, double show_seconds) override;
  void Refresh() override {}  // the canvas keeps its picture
  // The inside view goes to a canvas of its own, at once.
  void SetSidePicture(const machine::Frame* picture, bool alone) override;
  void SetOverlay(const std::string& text, double opacity) override;
  void SetTitle(const std::string& title) override;
  void SetLook(player::Look look) override;
  void SetState(player::WatchState state, double seek_seconds) override;
  void SetControlBar(const player::ControlBarState& bar) override;
  bool SetFullScreen(bool on) override;
  std::string SaveScreenshot() override;
  std::string CopyLink(bool paused) override;
  void PollInput(player::ViewerInput& input) override;
  std::string renderer() const override { return "canvas"; }
  player::Look look() const { return look_; }
  // Paints the look again at the size the page now shows it (after a resize).
  void Repaint() { PaintLook(); }

 private:
  using Input = std::variant<PageKeyEvent, PagePointerEvent>;
  std::deque<Input> inputs_;
  std::vector<uint8_t> rgba_;
  machine::Frame on_canvas_;  // the picture the canvas shows (its size and pixels)
  // Where the page has no GPU (no WebGL, or a software one), sharp and crt
  // as the window paints them, at the size shown: the browser then shows
  // the picture pixel for pixel instead of scaling it, which without a GPU
  // cost more than the painting (web/page_look.js).
  player::LookPainter painter_;
  // Paints what changed of on_canvas_ in the look, when the page asks for
  // the look painted (PagePaintedSize).
  void PaintLook();
  bool side_shown_ = false;
  std::string title_;
  player::Look look_ = player::kDefaultLook;
  std::string query_;
  double shown_seconds_ = 0;
  const player::Chapter* chapters_sent_ = nullptr;
  double total_ = 0;  // the show's length, as the bar spans it
};

}  // namespace web
