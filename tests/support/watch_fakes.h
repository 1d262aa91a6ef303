// Fakes of a watched run's devices (player/watch_io.h): a wall clock that
// moves only when something sleeps or presents, an audio device that plays
// at the card's own rate in that clock's time, and a viewer that presents
// at a cost and presses the controls of a script. Runs watched with them
// take no wall time of their own.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "player/controls.h"
#include "player/watch_io.h"

namespace testing_support {

// FNV-1a over a picture's size and pixels.
inline uint64_t FrameHash(const machine::Frame& frame) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(frame.width));
  mix(static_cast<uint64_t>(frame.height));
  for (uint32_t p : frame.pixels) mix(p);
  return h;
}

struct ShownFrame {
  machine::Time time;
  uint64_t hash;
  bool operator==(const ShownFrame&) const = default;
};

class FakeClock final : public player::WallClock {
 public:
  double Seconds() override { return now_ += tick_; }
  void Sleep(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }

 private:
  double now_ = 1000.0;

 public:
  // Wall seconds each look at the clock takes: a run whose work costs time
  // (a replay that is not instant).
  double tick_ = 0;
};

// Plays the card's frames at the card's own rate, in the fake clock's time.
class FakeSound final : public player::SoundDevice {
 public:
  static constexpr double kDeviceTarget = 0.030;

  explicit FakeSound(FakeClock& clock) : clock_(clock) {}

  void Play(int voices, const int16_t* left_right, size_t frames) override {
    Update();
    const double duration = 1.0 / machine::Gf1Card::OutputRate(voices);
    for (size_t i = 0; i < frames; ++i) {
      queue_.push_back({left_right[2 * i], left_right[2 * i + 1], duration});
      queued_ += duration;
    }
    received_.insert(received_.end(), left_right, left_right + 2 * frames);
  }
  void WaitForRoom() override {
    Update();
    if (!started_) {
      if (queued_ < target_) return;
      started_ = true;
      last_ = clock_.Seconds();
    }
    while (!paused_ && QueuedSeconds() > target_) clock_.Sleep(0.001);
  }
  void SetQueueTarget(double seconds) override { target_ = std::max(kDeviceTarget, seconds); }
  double QueuedSeconds() override {
    Update();
    return queued_;
  }
  double LatencySeconds() override { return latency_; }
  bool playing() override { return started_; }
  void SetPaused(bool paused) override {
    Update();
    paused_ = paused;
  }
  void Flush() override {
    Update();
    queue_.clear();
    queued_ = 0;
    started_ = false;
  }
  void EndOfSound() override {
    Update();
    started_ = true;
    paused_ = false;
    draining_ = true;  // the end of the sound is no underrun
  }
  void Drain(double /*limit_seconds*/) override {
    EndOfSound();
    clock_.Sleep(queued_ + 0.001);
    Update();
  }
  void SetVolume(double db, bool muted) override { volumes_.push_back({db, muted}); }
  uint64_t underruns() const override { return underruns_; }
  bool audible() override { return audible_; }
  bool audible_ = true;  // false: a device that never started
  double latency_ = 0;   // from the device's queue to the speaker
  // An underrun from outside the run (the host too busy to feed the device).
  void Starve() { ++underruns_; }

  struct Volume {
    double db;
    bool muted;
  };
  std::vector<Volume> volumes_;  // every volume set, in order

  const std::vector<int16_t>& received() const { return received_; }
  const std::vector<int16_t>& played() const { return played_; }
  // Show time taken from the queue so far (a run from the start without
  // seeks), and what of it the speaker has played.
  double heard_seconds() {
    Update();
    return heard_;
  }
  // (The speaker plays what left the queue `latency_` before, also once
  // the queue has run dry.)
  double speaker_seconds() {
    const double heard = heard_seconds();
    if (!queue_.empty() || !ran_dry_at_) return heard - latency_;
    return heard - std::max(0.0, latency_ - (last_ - *ran_dry_at_));
  }

 private:
  struct Sample {
    int16_t left, right;
    double duration;
  };
  // What the device took since the last look.
  void Update() {
    const double now = clock_.Seconds();
    const double elapsed = now - last_;
    last_ = now;
    if (!started_ || paused_) return;
    budget_ += elapsed;
    while (!queue_.empty() && queue_.front().duration <= budget_) {
      budget_ -= queue_.front().duration;
      queued_ -= queue_.front().duration;
      heard_ += queue_.front().duration;
      played_.insert(played_.end(), {queue_.front().left, queue_.front().right});
      queue_.pop_front();
      if (queue_.empty()) ran_dry_at_ = now - budget_;
    }
    if (queue_.empty()) {
      if (budget_ > 1e-4 && !draining_) ++underruns_;
      budget_ = 0;
      queued_ = 0;
    }
  }

  FakeClock& clock_;
  std::deque<Sample> queue_;
  double queued_ = 0;
  std::vector<int16_t> received_, played_;
  bool started_ = false, paused_ = false, draining_ = false;
  double last_ = 0, budget_ = 0, heard_ = 0;
  std::optional<double> ran_dry_at_;  // when the queue last ran out
  double target_ = kDeviceTarget;
  uint64_t underruns_ = 0;
};

// A window whose presentation takes `present_cost` of the fake clock and
// whose person presses the controls of a script.
class FakeViewer final : public player::Viewer {
 public:
  struct Press {
    player::Control control;
    double at_show = -1;       // at this show time...
    double after_wall = -1;    // ...or this long after the previous press (the first: after the start)
    int program_key = -1;      // a key for the program instead of the control
    bool capture_after = false;  // keep the next picture shown (a seek's landing)
    // The pointer on the seek bar at this fraction of it (held: a drag goes
    // on; otherwise it lets go there), or only moved over the picture.
    double bar_fraction = -1;
    bool hold = false;
    bool pointer = false;
    bool hide_bar = false;   // a tap on the picture while the bar shows
    bool copy_link = false;  // the page's "copy link" button
    bool starve = false;  // the sound device runs dry (sound_ must be set)
  };

  FakeViewer(FakeClock& clock, double present_cost, std::vector<Press> script = {})
      : clock_(clock), present_cost_(present_cost), script_(std::move(script)), last_press_(clock.Seconds()) {}

  void Show(const machine::Frame& frame, double show_seconds) override {
    if (sound_ && sound_->playing()) {
      const double ahead = machine::UnitsToSeconds(frame.time) - sound_->speaker_seconds();
      max_ahead_ = std::max(max_ahead_, ahead);
      max_behind_ = std::max(max_behind_, -ahead);
    }
    clock_.Sleep(present_cost_);
    ++shown_;
    if (side_) ++shown_beside_;
    if (side_ && alone_) ++shown_alone_;
    shown_frames_.push_back({frame.time, FrameHash(frame)});
    if (capture_next_) {
      capture_next_ = false;
      after_seek_ = frame;
      after_seek_seconds_ = show_seconds;
      landings_.push_back(shown_frames_.back());
    }
  }
  void Refresh() override {}
  // Counts a side picture only in the inside view's size.
  void SetSidePicture(const machine::Frame* picture, bool alone) override {
    side_ = picture && picture->width == 960 && picture->height == 720;
    alone_ = alone;
  }
  void SetOverlay(const std::string& text, double /*opacity*/) override {
    if (!text.empty() && (lines_.empty() || lines_.back() != text)) lines_.push_back(text);
  }
  void SetTitle(const std::string& title) override { title_ = title; }
  void SetLook(player::Look look) override { looks_.push_back(look); }
  void SetControlBar(const player::ControlBarState& bar) override {
    bar_ = bar;
    bar_opacity_.push_back({clock_.Seconds(), bar.opacity});
  }
  bool SetFullScreen(bool on) override { return full_screen_ = on; }
  std::string SaveScreenshot() override { return screenshot_name_; }
  std::string CopyLink(bool paused) override {
    links_asked_paused_.push_back(paused);
    return link_;
  }
  void SetState(player::WatchState state, double /*seek_seconds*/) override {
    if (states_.empty() || states_.back() != state) states_.push_back(state);
  }
  void PollInput(player::ViewerInput& input) override {
    if (next_ >= script_.size()) return;
    const Press& p = script_[next_];
    const double show = machine::UnitsToSeconds(machine::Machine::Current().now());
    const bool due = p.at_show >= 0 ? show >= p.at_show : clock_.Seconds() >= last_press_ + p.after_wall;
    if (!due) return;
    ++next_;
    last_press_ = clock_.Seconds();
    if (p.program_key >= 0) {
      input.OnProgramKey(static_cast<uint8_t>(p.program_key));
      return;
    }
    if (p.control == player::Control::kForward) {
      seek_target_ = show + player::kSeekStep;
      capture_next_ = true;
    }
    if (p.capture_after) capture_next_ = true;
    if (p.starve) {
      sound_->Starve();
    } else if (p.pointer) {
      input.OnPointer();
    } else if (p.hide_bar) {
      input.OnHideBar();
    } else if (p.copy_link) {
      input.OnCopyLink();
    } else if (p.bar_fraction >= 0) {
      input.OnSeekDrag(player::SeekFromFraction(p.bar_fraction, bar_.total), !p.hold);
    } else {
      input.OnControl(p.control);
    }
  }
  bool ShowsPictures() const override { return pictures_; }
  std::string renderer() const override { return "fake"; }

  FakeSound* sound_ = nullptr;  // to compare each picture's time with the sound heard
  double max_ahead_ = 0, max_behind_ = 0;
  uint64_t shown_ = 0;
  uint64_t shown_beside_ = 0, shown_alone_ = 0;  // with the inside view beside the show, in its place
  bool side_ = false, alone_ = false;
  std::optional<machine::Frame> after_seek_;
  double after_seek_seconds_ = 0;
  double seek_target_ = -1;
  std::vector<std::string> lines_;
  std::string title_;
  std::vector<ShownFrame> shown_frames_;  // every picture presented
  std::vector<ShownFrame> landings_;      // the pictures kept after seeks
  std::vector<player::WatchState> states_;
  std::vector<player::Look> looks_;  // as the session set them
  player::ControlBarState bar_;  // the last bar the session drew
  struct Opacity {
    double wall, opacity;
  };
  std::vector<Opacity> bar_opacity_;  // the bar's opacity at each change
  bool full_screen_ = false;
  bool pictures_ = true;  // false: a face without pictures (a terminal)
  std::string screenshot_name_ = "beatflash-00m01.00s.png";
  std::string link_ = "?t=1.5";  // what CopyLink copies ("" : it could not)
  std::vector<bool> links_asked_paused_;

 private:
  FakeClock& clock_;
  double present_cost_;
  std::vector<Press> script_;
  size_t next_ = 0;
  double last_press_ = 0;
  bool capture_next_ = false;
};

}  // namespace testing_support
