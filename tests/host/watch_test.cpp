// Watched runs driven by fakes of the window, the audio device and the wall
// clock (player/watch_io.h): the pacing rule, pause, seek by replay, and a
// seek past the end. The fakes' clock moves only when something sleeps or
// presents, so these runs take no wall time of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <vector>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "player/watch_session.h"
#include "machine/machine.h"
#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

class FakeClock final : public player::WallClock {
 public:
  double Seconds() override { return now_; }
  void Sleep(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }

 private:
  double now_ = 1000.0;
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
  double LatencySeconds() override { return 0; }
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
  void Drain(double /*limit_seconds*/) override {
    Update();
    started_ = true;
    paused_ = false;
    draining_ = true;  // the end of the sound is no underrun
    clock_.Sleep(queued_ + 0.001);
    Update();
  }
  void SetVolume(double /*db*/, bool /*muted*/) override {}
  uint64_t underruns() const override { return underruns_; }

  const std::vector<int16_t>& received() const { return received_; }
  const std::vector<int16_t>& played() const { return played_; }
  // Show time heard so far (a run from the start without seeks).
  double heard_seconds() {
    Update();
    return heard_;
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
    double after_wall = -1;    // ...or this long after the previous press
    int program_key = -1;      // a key for the program instead of the control
  };

  FakeViewer(FakeClock& clock, double present_cost, std::vector<Press> script = {})
      : clock_(clock), present_cost_(present_cost), script_(std::move(script)) {}

  void Show(const machine::Frame& frame, double show_seconds) override {
    if (sound_ && sound_->playing()) {
      const double ahead = machine::UnitsToSeconds(frame.time) - sound_->heard_seconds();
      max_ahead_ = std::max(max_ahead_, ahead);
      max_behind_ = std::max(max_behind_, -ahead);
    }
    clock_.Sleep(present_cost_);
    ++shown_;
    if (capture_next_) {
      capture_next_ = false;
      after_seek_ = frame;
      after_seek_seconds_ = show_seconds;
    }
  }
  void Refresh() override {}
  void SetOverlay(const std::string& text, double /*opacity*/) override {
    if (!text.empty() && (lines_.empty() || lines_.back() != text)) lines_.push_back(text);
  }
  void SetTitle(const std::string& title) override { title_ = title; }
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
    input.OnControl(p.control);
  }
  std::string renderer() const override { return "fake"; }

  FakeSound* sound_ = nullptr;  // to compare each picture's time with the sound heard
  double max_ahead_ = 0, max_behind_ = 0;
  uint64_t shown_ = 0;
  std::optional<machine::Frame> after_seek_;
  double after_seek_seconds_ = 0;
  double seek_target_ = -1;
  std::vector<std::string> lines_;
  std::string title_;

 private:
  FakeClock& clock_;
  double present_cost_;
  std::vector<Press> script_;
  size_t next_ = 0;
  double last_press_ = 0;
  bool capture_next_ = false;
};

fs::path TempFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("beatflash-watch-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// The show as the command line gives it, up to `until` (0: the whole show).
host::Options ShowOptions(double until) {
  const std::string until_text = std::to_string(until);
  std::vector<const char*> args = {"beatflash", "--quiet", "--clock", "12:00:00"};
  if (until > 0) args.insert(args.end(), {"--until", until_text.c_str()});
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  return *parsed.options;
}

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

struct Watched {
  int exit_code = -1;
  nlohmann::json report;
  double wall_seconds = 0;
};

Watched Watch(host::Options o, FakeClock& clock, FakeViewer& viewer, FakeSound* sound, const std::string& name) {
  o.report = TempFile(name + ".json");
  player::WatchDevices devices{&viewer, sound, &clock};
  const double start = clock.Seconds();
  Watched w;
  w.exit_code = host::RunShow(o, nullptr, nullptr, &devices);
  w.wall_seconds = clock.Seconds() - start;
  w.report = ReadJson(*o.report);
  return w;
}

TEST(WatchPacing, ASlowPresenterDropsPicturesNeverSoundOrShowTime) {
  FakeClock fast_clock;
  FakeSound fast_sound(fast_clock);
  FakeViewer fast(fast_clock, 0.001);
  fast.sound_ = &fast_sound;
  const Watched a = Watch(ShowOptions(6), fast_clock, fast, &fast_sound, "fast");
  ASSERT_EQ(a.exit_code, 0);
  EXPECT_EQ(a.report["window"]["frames_dropped"], 0);
  // Each picture appears as the sound of its moment is heard.
  EXPECT_LT(fast.max_ahead_, 0.003);
  EXPECT_LT(fast.max_behind_, 0.003);
  const double show = a.report["show_seconds"];
  EXPECT_GT(fast_sound.received().size(), static_cast<size_t>(2 * 5 * 19000));

  // A frame lasts 14.3 ms: slower presenters, one of them slower than the
  // sound the device keeps queued of its own accord (30 ms).
  for (const double cost : {0.020, 0.045}) {
    SCOPED_TRACE(cost);
    FakeClock slow_clock;
    FakeSound slow_sound(slow_clock);
    FakeViewer slow(slow_clock, cost);
    const Watched b = Watch(ShowOptions(6), slow_clock, slow, &slow_sound, "slow");
    ASSERT_EQ(b.exit_code, 0);
    EXPECT_GT(b.report["window"]["frames_dropped"].get<int>(), 50);
    EXPECT_GT(b.report["window"]["frames_presented"].get<int>(), 50);
    EXPECT_EQ(b.report["window"]["frames_presented"].get<uint64_t>(), slow.shown_);
    // The same show time, in the wall time of the sound (and of the first
    // pictures, presented before the sound starts).
    EXPECT_EQ(b.report["show_seconds"].get<double>(), show);
    EXPECT_NEAR(b.wall_seconds, show, 0.01 * show + 0.05 + 3 * cost);
    EXPECT_EQ(slow_sound.underruns(), 0u);
    // Every block of sound reached the device once and was played in order.
    EXPECT_EQ(slow_sound.received(), fast_sound.received());
    EXPECT_EQ(slow_sound.played(), slow_sound.received());
  }
}

TEST(WatchPacing, PauseHoldsShowTimeAndSoundSampleForSample) {
  FakeClock plain_clock, paused_clock;
  FakeSound plain_sound(plain_clock), paused_sound(paused_clock);
  FakeViewer plain(plain_clock, 0.002);
  FakeViewer paused(paused_clock, 0.002,
                    {{player::Control::kPause, 2.5, -1}, {player::Control::kPause, -1, 3.0}});
  const Watched a = Watch(ShowOptions(5), plain_clock, plain, &plain_sound, "plain");
  const Watched b = Watch(ShowOptions(5), paused_clock, paused, &paused_sound, "paused");
  ASSERT_EQ(b.exit_code, 0);
  EXPECT_NEAR(b.report["window"]["paused_seconds"].get<double>(), 3.0, 0.02);
  EXPECT_EQ(b.report["show_seconds"].get<double>(), a.report["show_seconds"].get<double>());
  EXPECT_NEAR(b.wall_seconds - a.wall_seconds, 3.0, 0.05);
  // The speakers got the same samples, in the same order, pause or not.
  EXPECT_EQ(paused_sound.played(), plain_sound.played());
  EXPECT_EQ(paused_sound.underruns(), 0u);
  ASSERT_FALSE(paused.lines_.empty());
  EXPECT_EQ(paused.lines_.front(), "paused");
}

TEST(WatchSeek, ASeekShowsThePictureAHeadlessRunHasAtThatTime) {
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.002, {{player::Control::kForward, 1.0, -1}});
  const Watched w = Watch(ShowOptions(14), clock, viewer, &sound, "seek");
  ASSERT_EQ(w.exit_code, 0);
  EXPECT_EQ(w.report["window"]["seeks"], 1);
  ASSERT_TRUE(viewer.after_seek_);
  EXPECT_GE(viewer.after_seek_seconds_, viewer.seek_target_);
  EXPECT_LT(viewer.after_seek_seconds_, viewer.seek_target_ + 0.001);
  EXPECT_NE(viewer.lines_.end(), std::find(viewer.lines_.begin(), viewer.lines_.end(), "seeking..."));

  host::Options headless = ShowOptions(14);
  headless.headless = true;
  const fs::path shot = TempFile("at-target.png");
  headless.screenshots.push_back({viewer.seek_target_, shot});
  ASSERT_EQ(host::RunShow(headless), 0);
  const testing_support::Png png = testing_support::ReadPng(shot);
  const machine::Frame& f = *viewer.after_seek_;
  ASSERT_EQ(png.width, f.width);
  ASSERT_EQ(png.height, f.height);
  std::vector<uint8_t> rgb;
  for (uint32_t p : f.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  EXPECT_TRUE(rgb == png.rgb) << "the picture at " << viewer.seek_target_ << " s differs";
  // Something is drawn there, not a blank screen.
  EXPECT_NE(std::count(rgb.begin(), rgb.end(), 0), static_cast<std::ptrdiff_t>(rgb.size()));
}

TEST(WatchSeek, PastTheEndTheShowEndsThroughItsOwnEnd) {
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.002, {{player::Control::kForward, 1.0, -1}});
  host::Options o = ShowOptions(4);  // Esc at 4 s: the exit chain ends the show
  const Watched w = Watch(o, clock, viewer, &sound, "past-end");
  EXPECT_EQ(w.exit_code, 0);
  EXPECT_EQ(viewer.after_seek_, std::nullopt) << "nothing shown after the seek";
  EXPECT_NEAR(w.report["show_seconds"].get<double>(), 4.0, 0.1);
  EXPECT_EQ(w.report["window"]["seeks"], 1);

  // --start past the end of the whole show: it plays to its end, unseen.
  FakeViewer unseen(clock, 0.002);
  host::Options whole = ShowOptions(0);
  whole.start_seconds = 500;
  const Watched end = Watch(whole, clock, unseen, &sound, "start-past-end");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(unseen.shown_, 0u);
  EXPECT_GT(end.report["show_seconds"].get<double>(), 100.0);
  EXPECT_LT(end.report["show_seconds"].get<double>(), 500.0);
  EXPECT_TRUE(end.report["parts"].back()["complete"].get<bool>()) << "the sequence ran to its end";
}

TEST(WatchKeys, EscPressedLiveEndsTheShowAtOnceDespiteLaterScriptedKeys) {
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.002, {{player::Control::kPause, 2.0, -1, 0x01}, {player::Control::kPause, 2.0, -1, 0x81}});
  host::Options o = ShowOptions(12);
  o.keys.push_back({8.0, 0x39});  // a scripted space, queued before the live Esc
  const Watched w = Watch(o, clock, viewer, &sound, "live-esc");
  EXPECT_EQ(w.exit_code, 0);
  EXPECT_GE(w.report["show_seconds"].get<double>(), 2.0);
  EXPECT_LT(w.report["show_seconds"].get<double>(), 2.05) << "the Esc waited behind the scripted keys";
}

TEST(WatchTitle, LengthPartAndSound) {
  FakeClock clock;
  FakeViewer viewer(clock, 0.001);
  const Watched w = Watch(ShowOptions(9.5), clock, viewer, nullptr, "title");
  ASSERT_EQ(w.exit_code, 0);
  // Without a sound device the wall clock paces.
  EXPECT_NEAR(w.wall_seconds, w.report["show_seconds"].get<double>(), 0.1);
  EXPECT_EQ(viewer.title_, "2/2 Title \u00b7 0:09 / 0:09 \u00b7 no sound \u00b7 beatflash");
  EXPECT_EQ(w.report["window"]["sound"], false);
}

}  // namespace

namespace {

TEST(ShowOutline, PageUpAndPageDownTargets) {
  player::ShowOutline o;
  o.parts = {{"A", 0.3}, {"B", 8.2}, {"C", 15.7}};
  o.end_seconds = 20.0;
  struct Case {
    double now;
    double previous;
    std::optional<double> next;
  };
  for (const Case& c : std::vector<Case>{
           {0.0, 0.0, 0.3},     // before the first part
           {5.0, 0.3, 8.2},     // inside A for long: A's start again
           {8.2, 0.3, 15.7},    // just landed on B: back to A
           {9.0, 0.3, 15.7},    // within 2 s of B's start: A
           {12.0, 8.2, 15.7},   // deep in B: B's start
           {17.0, 8.2, 20.0},   // in the last part: next is the end
           {20.0, 15.7, std::nullopt},
       }) {
    EXPECT_DOUBLE_EQ(o.PreviousStart(c.now), c.previous) << c.now;
    EXPECT_EQ(o.NextStart(c.now), c.next) << c.now;
  }
}

TEST(WatchStart, AHeadlessRunRefusesStart) {
  host::Options o = ShowOptions(2);
  o.headless = true;
  o.start_seconds = 1;
  EXPECT_EQ(host::RunShow(o), 2);
}

}  // namespace
