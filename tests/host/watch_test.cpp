// Watched runs of the whole program driven by fakes of the window, the
// audio device and the wall clock (support/watch_fakes.h): the pacing rule,
// pause, seek by replay, and a seek past the end.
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
#include "support/watch_fakes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FakeClock;
using testing_support::FakeSound;
using testing_support::FakeViewer;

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

TEST(WatchStart, AHeadlessRunRefusesStart) {
  host::Options o = ShowOptions(2);
  o.headless = true;
  o.start_seconds = 1;
  EXPECT_EQ(host::RunShow(o), 2);
}

}  // namespace
