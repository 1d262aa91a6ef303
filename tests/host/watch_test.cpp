// Watched runs of the whole program driven by fakes of the window, the
// audio device and the wall clock (support/watch_fakes.h): the pacing rule,
// pause, seek by replay, and a seek past the end.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <utility>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <vector>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/record/child_process.h"
#include "host/record/clip_writer.h"
#include "host/record/replay_command.h"
#include "host/run/show.h"
#include "host/run/state_file.h"
#include "player/watch_session.h"
#include "machine/machine.h"
#include "record/recorded_video.h"
#include "support/png_read.h"
#include "support/s3m_builder.h"
#include "support/watch_fakes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FakeClock;
using testing_support::FakeSound;
using testing_support::FakeViewer;

// The process id keeps test processes that run side by side apart. Within one process the same
// name gives the same path, so a later run's report replaces an earlier one of that name; Watch
// reads each report before the next run can do so.
fs::path TempFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("beatflash-watch-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// The show as the command line gives it, up to `until` (0: the whole show).
host::Options ShowOptions(double until) {
  // This string has to outlive the call to ParseOptions, because the argument list keeps a pointer
  // into it. A time of 6 becomes "6.000000".
  const std::string until_text = std::to_string(until);
  // A fixed time of day makes two runs with the same options comparable sample for sample and
  // frame for frame.
  std::vector<const char*> args = {"beatflash", "--quiet", "--clock", "12:00:00"};
  if (until > 0) args.insert(args.end(), {"--until", until_text.c_str()});
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  // Callers pass a time that --until accepts, at most 60:00, or 0 to leave the option out; for
  // these the parser gives options.
  return *parsed.options;
}

// Parsing throws when the file is missing or empty, so a run that wrote no report fails its test
// here and not at some later lookup.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// The exit code starts at a value no test expects, and the wall time is that of the fake clock,
// not of the machine the test runs on.
struct Watched {
  int exit_code = -1;
  nlohmann::json report;
  double wall_seconds = 0;
};

// Runs the show on the given fakes and gathers what it left behind. The options are a copy, so
// setting the report path does not reach the caller's. The fakes are passed by pointer and stay
// with the test, which reads their records afterwards. No sound means a run without a device, and
// no settings store means volume and mute are not kept.
Watched Watch(host::Options o, FakeClock& clock, FakeViewer& viewer, FakeSound* sound, const std::string& name,
              player::SettingsStore* settings = nullptr) {
  o.report = TempFile(name + ".json");
  player::WatchDevices devices{&viewer, sound, &clock, nullptr, nullptr, settings};
  // A test may use one clock for two runs, so the wall time is a difference and not the clock's
  // reading.
  const double start = clock.Seconds();
  Watched w;
  w.exit_code = host::RunShow(o, nullptr, nullptr, &devices);
  w.wall_seconds = clock.Seconds() - start;
  w.report = ReadJson(*o.report);
  return w;
}

// The first run has a presenter quick enough to show every frame; its show time and its sound are
// the measure for the slow runs after it.
TEST(WatchPacing, ASlowPresenterDropsPicturesNeverSoundOrShowTime) {
  FakeClock fast_clock;
  FakeSound fast_sound(fast_clock);
  FakeViewer fast(fast_clock, 0.001);
  // With the device at hand the viewer can compare each picture's time with the sound being heard,
  // which is where the ahead and behind figures come from.
  fast.sound_ = &fast_sound;
  const Watched a = Watch(ShowOptions(6), fast_clock, fast, &fast_sound, "fast");
  ASSERT_EQ(a.exit_code, 0);
  EXPECT_EQ(a.report["window"]["frames_dropped"], 0);
  // Each picture appears as the sound of its moment is heard.
  EXPECT_LT(fast.max_ahead_, 0.003);
  EXPECT_LT(fast.max_behind_, 0.003);
  const double show = a.report["show_seconds"];
  // A floor and not the exact count: it makes sure the comparisons of sound below do not hold
  // between two nearly empty streams.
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
    // Six seconds hold about 420 frames of 14.3 ms. A presenter that takes 20 ms can show at most
    // some 300 of them and one that takes 45 ms some 133, so at least 120 and 287 are dropped.
    // Both floors of 50 leave ample room.
    EXPECT_GT(b.report["window"]["frames_dropped"].get<int>(), 50);
    EXPECT_GT(b.report["window"]["frames_presented"].get<int>(), 50);
    EXPECT_EQ(b.report["window"]["frames_presented"].get<uint64_t>(), slow.shown_);
    // The same show time, in the wall time of the sound (and of the first
    // pictures, presented before the sound starts).
    EXPECT_EQ(b.report["show_seconds"].get<double>(), show);
    // Showing all 420 pictures would take 8.4 s at 20 ms and 18.9 s at 45 ms. The tolerance for a
    // show of 6 s is 0.17 s and 0.245 s, so the wall time fits only if late pictures are dropped.
    EXPECT_NEAR(b.wall_seconds, show, 0.01 * show + 0.05 + 3 * cost);
    EXPECT_EQ(slow_sound.underruns(), 0u);
    // Every block of sound reached the device once and was played in order.
    EXPECT_EQ(slow_sound.received(), fast_sound.received());
    // Equal streams also mean the queue was played out before the run ended; sound cut off at the
    // end would leave the played one shorter.
    EXPECT_EQ(slow_sound.played(), slow_sound.received());
  }
}

// A device that plays its queue late (a browser's output, a wireless
// headset: 0.1-0.4 s) holds every picture that long: none may be lost for
// want of room to hold them, each appears with its sound, and those of
// the end appear as the last sound plays.
TEST(WatchPacing, ALongSoundDelayHoldsEveryPictureUntilItsSoundIsHeard) {
  // At 70 pictures a second a delay of 0.15 s holds about 10 of them and one of 0.4 s about 28.
  for (const double latency : {0.15, 0.4}) {
    SCOPED_TRACE(latency);
    FakeClock clock;
    FakeSound sound(clock);
    sound.latency_ = latency;
    FakeViewer viewer(clock, 0.001);
    viewer.sound_ = &sound;
    const Watched w = Watch(ShowOptions(4), clock, viewer, &sound, "delayed");
    ASSERT_EQ(w.exit_code, 0);
    // No drop counted is not enough, for pictures still held when the show ends might go unshown
    // without being counted. The floor below is 274.4 of 280 pictures: losing the last 0.4 s would
    // cost 28 and leave 252.
    EXPECT_EQ(w.report["window"]["frames_dropped"], 0);
    // 70 a second, the last ones too while the sound drains.
    EXPECT_GT(w.report["window"]["frames_presented"].get<double>(), 0.98 * 70 * 4);
    EXPECT_LT(viewer.max_ahead_, 0.003);
    EXPECT_LT(viewer.max_behind_, 0.003);
  }
}

TEST(WatchPacing, PauseHoldsShowTimeAndSoundSampleForSample) {
  FakeClock plain_clock, paused_clock;
  FakeSound plain_sound(plain_clock), paused_sound(paused_clock);
  FakeViewer plain(plain_clock, 0.002);
  // A press names its control, then the show time at which it comes, or the wall seconds after the
  // press before it; -1 turns either off. The second press needs wall time, since show time stands
  // still during the pause and would not reach a later moment.
  FakeViewer paused(paused_clock, 0.002,
                    {{player::Control::kPause, 2.5, -1}, {player::Control::kPause, -1, 3.0}});
  const Watched a = Watch(ShowOptions(5), plain_clock, plain, &plain_sound, "plain");
  const Watched b = Watch(ShowOptions(5), paused_clock, paused, &paused_sound, "paused");
  ASSERT_EQ(b.exit_code, 0);
  EXPECT_NEAR(b.report["window"]["paused_seconds"].get<double>(), 3.0, 0.02);
  EXPECT_EQ(b.report["show_seconds"].get<double>(), a.report["show_seconds"].get<double>());
  // The difference of the two runs takes out what both spend on starting and ending, which leaves
  // the pause.
  EXPECT_NEAR(b.wall_seconds - a.wall_seconds, 3.0, 0.05);
  // The speakers got the same samples, in the same order, pause or not.
  EXPECT_EQ(paused_sound.played(), plain_sound.played());
  EXPECT_EQ(paused_sound.underruns(), 0u);
  ASSERT_FALSE(paused.lines_.empty());
  // The line shown by the first press comes first, so nothing else was said before it.
  EXPECT_EQ(paused.lines_.front(), "paused");
}

// The plain run has the same length, clock and presenter cost, so a difference in sound or show
// time could come from the view alone.
TEST(WatchInsideView, TabShowsItBesideTheShowAndTheSoundStaysTheSame) {
  FakeClock plain_clock, viewed_clock;
  FakeSound plain_sound(plain_clock), viewed_sound(viewed_clock);
  FakeViewer plain(plain_clock, 0.002);
  FakeViewer viewed(viewed_clock, 0.002,
                    {{player::Control::kInsideView, 1.0, -1}, {player::Control::kInsideView, 3.0, -1}});
  const Watched a = Watch(ShowOptions(4), plain_clock, plain, &plain_sound, "plain");
  const Watched b = Watch(ShowOptions(4), viewed_clock, viewed, &viewed_sound, "viewed");
  ASSERT_EQ(b.exit_code, 0);
  EXPECT_EQ(plain.shown_beside_, 0u);
  // About two seconds of the four with the view: 140 frames at 70 a second.
  EXPECT_GT(viewed.shown_beside_, 120u);
  EXPECT_LT(viewed.shown_beside_, 160u);
  // In a watched show the view appears next to the picture; the count of pictures with the view
  // alone belongs to the module player's window, tested below.
  EXPECT_EQ(viewed.shown_alone_, 0u);
  EXPECT_FALSE(viewed.side_);  // off again at the end
  EXPECT_NE(std::find(viewed.lines_.begin(), viewed.lines_.end(), "inside view"), viewed.lines_.end());
  EXPECT_NE(std::find(viewed.lines_.begin(), viewed.lines_.end(), "show only"), viewed.lines_.end());
  EXPECT_EQ(viewed_sound.received(), plain_sound.received());
  EXPECT_EQ(b.report["show_seconds"].get<double>(), a.report["show_seconds"].get<double>());
}

// Here the view is on from the start and has the window to itself. The module is built in the
// test, with one instrument and one note, so that the run is short and does not depend on the
// show's song.
TEST(WatchInsideView, TheModulePlayersWindowShowsTheViewAloneAndTabKeepsIt) {
  test::S3mModule m;
  m.instruments = {test::SampleOf(std::vector<uint8_t>(4000, 200))};
  m.patterns = {test::PatternOf(test::PackRows({{test::At(0).Play(test::Note(4, 0), 1)}}, 16))};
  const fs::path file = TempFile("alone.s3m");
  const std::vector<uint8_t> bytes = test::BuildS3m(m).bytes;
  // The stream closes at the end of the statement, so the whole module is on disk before the run
  // opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<const char*> args = {"beatflash", "--quiet", "--play", file.c_str()};
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  ASSERT_TRUE(parsed.options) << parsed.message;
  FakeClock clock;
  FakeSound sound(clock);
  // The key comes half a second in, so pictures from both before and after it are counted.
  FakeViewer viewer(clock, 0.002, {{player::Control::kInsideView, 0.5, -1}});
  const Watched w = Watch(*parsed.options, clock, viewer, &sound, "alone");
  ASSERT_EQ(w.exit_code, 0);
  // Without this floor the equality that follows would also hold for a run that showed nothing.
  EXPECT_GT(viewer.shown_, 50u);
  EXPECT_EQ(viewer.shown_alone_, viewer.shown_);
}

TEST(WatchLook, LCyclesTheLookWithItsLineAndTheRunStaysTheSame) {
  FakeClock plain_clock, cycled_clock;
  FakeSound plain_sound(plain_clock), cycled_sound(cycled_clock);
  FakeViewer plain(plain_clock, 0.002);
  FakeViewer cycled(cycled_clock, 0.002, {{player::Control::kLook, 1.5, -1}, {player::Control::kLook, 2.5, -1}});
  host::Options crt = ShowOptions(4);
  // The look is set on the options directly. Starting at kCrt, the two presses must give kPixel
  // and then kSharp, in that order.
  crt.look = player::Look::kCrt;
  const Watched a = Watch(ShowOptions(4), plain_clock, plain, &plain_sound, "plain");
  const Watched b = Watch(crt, cycled_clock, cycled, &cycled_sound, "cycled");
  ASSERT_EQ(b.exit_code, 0);
  EXPECT_EQ(plain.looks_, (std::vector<player::Look>{player::kDefaultLook}));
  // The viewer's list begins with the look the run starts in, so two presses make three entries.
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(cycled.looks_, (std::vector<player::Look>{player::Look::kCrt, player::Look::kPixel, player::Look::kSharp}));
  EXPECT_NE(std::find(cycled.lines_.begin(), cycled.lines_.end(), "look: pixel"), cycled.lines_.end());
  EXPECT_NE(std::find(cycled.lines_.begin(), cycled.lines_.end(), "look: sharp"), cycled.lines_.end());
  // The viewer draws the look; the machine's pictures and sound are the same.
  EXPECT_EQ(cycled.shown_frames_, plain.shown_frames_);
  EXPECT_EQ(cycled.shown_, plain.shown_);
  EXPECT_EQ(cycled_sound.played(), plain_sound.played());
}

// Two runs meet at one moment: a watched run that jumps there by replay, and a headless one that
// plays straight to it and takes a screenshot. Equal pixels show that the replay rebuilds the
// machine's state rather than something close to it.
TEST(WatchSeek, ASeekShowsThePictureAHeadlessRunHasAtThatTime) {
  // Right at 1 s, and a press on the seek bar at 80% of the 14 s show.
  constexpr double kBarFraction = 0.8;
  const FakeViewer::Press right{player::Control::kForward, 1.0, -1};
  FakeViewer::Press bar{player::Control::kPause, 1.0, -1, -1, true};
  bar.bar_fraction = kBarFraction;
  for (const FakeViewer::Press& press : {right, bar}) {
    // A fraction below zero marks a press that is not on the bar; the same test picks the target
    // further down.
    SCOPED_TRACE(press.bar_fraction >= 0 ? "seek bar" : "Right");
    FakeClock clock;
    FakeSound sound(clock);
    FakeViewer viewer(clock, 0.002, {press});
    const Watched w = Watch(ShowOptions(14), clock, viewer, &sound, "seek");
    ASSERT_EQ(w.exit_code, 0);
    EXPECT_EQ(w.report["window"]["seeks"], 1);
    ASSERT_EQ(w.report["window"]["seek_seconds"].size(), 1u) << "the seek's wait is measured";
    // The bar's target is worked out from the total the bar itself showed, about 11.2 s for 80% of
    // 14 s. For Right the viewer kept the target it was told. The headless run below must use
    // exactly this time.
    const double target = press.bar_fraction >= 0 ? player::SeekFromFraction(kBarFraction, viewer.bar_.total)
                                                  : viewer.seek_target_;
    // The press comes at 1 s, so a target past 5 s is a real jump. A smaller one would make the
    // comparison below say little about seeking.
    ASSERT_GT(target, 5.0);
    // The frame is read through this optional further down, so the test has to stop here when no
    // picture followed the seek.
    ASSERT_TRUE(viewer.after_seek_);
    EXPECT_GE(viewer.after_seek_seconds_, target - 1e-6);
    // The window of a thousandth of a second is far shorter than a frame of 14.3 ms, so a landing
    // one frame late would fail.
    EXPECT_LT(viewer.after_seek_seconds_, target + 0.001);
    EXPECT_NE(viewer.lines_.end(), std::find(viewer.lines_.begin(), viewer.lines_.end(), "seeking..."));

    host::Options headless = ShowOptions(14);
    headless.headless = true;
    const fs::path shot = TempFile("at-target.png");
    headless.screenshots.push_back({target, shot});
    ASSERT_EQ(host::RunShow(headless), 0);
    const testing_support::Png png = testing_support::ReadPng(shot);
    const machine::Frame& f = *viewer.after_seek_;
    ASSERT_EQ(png.width, f.width);
    ASSERT_EQ(png.height, f.height);
    std::vector<uint8_t> rgb;
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the casts cut
    // off what lies above. For example 0x00FF8000 becomes the bytes FF, 80, 00, the order of the
    // decoded PNG.
    for (uint32_t p : f.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    EXPECT_TRUE(rgb == png.rgb) << "the picture at " << target << " s differs";
    // Something is drawn there, not a blank screen.
    EXPECT_NE(std::count(rgb.begin(), rgb.end(), 0), static_cast<std::ptrdiff_t>(rgb.size()));
  }
}

TEST(WatchSeek, ADragFollowsWhereAReplayIsQuickElseItSeeksOnRelease) {
  // Right measures what a replay costs; then the bar is pressed at 40%,
  // dragged to 60% and let go there.
  FakeViewer::Press at40{player::Control::kPause, 13.0, -1, -1, true}, at60{player::Control::kPause, -1, 0.2, -1, true};
  // The press at 60% comes 0.2 wall seconds after the one at 40%, and the release another 0.2 s
  // later. The release keeps the fraction but not the hold, and that is what lets go of the bar.
  FakeViewer::Press release{player::Control::kPause, -1, 0.2, -1, true};
  at40.bar_fraction = 0.4;
  // While held, the next press on the bar counts as the same drag moved on and not as a new press.
  at40.hold = true;
  at60.bar_fraction = 0.6;
  at60.hold = true;
  release.bar_fraction = 0.6;
  struct Case {
    double tick;  // wall seconds each look at the clock costs
    int seeks;
    bool followed;  // the picture went to 40% while the bar was held there
  };
  // Instant replays: Right, 40% and 60% seek, the release is already there.
  // Replays of seconds: Right, then only the release.
  for (const Case& c : {Case{0.0, 3, true}, Case{1e-3, 2, false}}) {
    SCOPED_TRACE(c.tick);
    FakeClock clock;
    // With a tick of 0 a replay costs no wall time however much show it runs through, so the seek
    // by Right measures it as instant. With a thousandth of a second a look, the many looks a
    // replay takes add up to seconds.
    clock.tick_ = c.tick;
    FakeSound sound(clock);
    FakeViewer viewer(clock, 0.002, {{player::Control::kForward, 1.0, -1}, at40, at60, release});
    const Watched w = Watch(ShowOptions(20), clock, viewer, &sound, "drag");
    ASSERT_EQ(w.exit_code, 0);
    // Three seeks are Right, 40% and 60%. Two are Right and the release, so the drag itself caused
    // none.
    EXPECT_EQ(w.report["window"]["seeks"], c.seeks);
    // The picture that stands at a target is the last one begun at or before it, so its time may
    // lie up to one frame, 14.3 ms, earlier. For 40% of 20 s the target is about 8 s and frames
    // from just after 7.985 s up to it count as a landing.
    auto landed_at = [&viewer](double fraction) {
      const double target = player::SeekFromFraction(fraction, viewer.bar_.total);
      return std::any_of(viewer.landings_.begin(), viewer.landings_.end(), [target](const auto& f) {
        const double t = machine::UnitsToSeconds(f.time);
        return t <= target && t > target - 0.015;
      });
    };
    EXPECT_EQ(landed_at(0.4), c.followed);
    // Both cases end at 60%, whether the drag went there or the release did.
    EXPECT_TRUE(landed_at(0.6));
  }
}

// Does something to the files once, as the first frame is shown.
class AtFirstFrame final : public machine::FrameSink {
 public:
  explicit AtFirstFrame(std::function<void()> change) : change_(std::move(change)) {}
  void OnFrame(const machine::Frame& /*frame*/) override {
    // The function is taken out of the member before it is called, so the frames that follow find
    // nothing to call.
    if (change_) std::exchange(change_, nullptr)();
  }

 private:
  std::function<void()> change_;
};

// A seek back runs the show again from its start and needs the song a second time. The file is
// changed after the first reading and before that replay, so a replay that went back to the disk
// would sound different or have no module.
TEST(WatchSeek, AReplayPlaysTheMusicReadAtTheStartWhateverBecomesOfTheFile) {
  const fs::path song = TempFile("replayed.s3m");
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Filled by the first case, the one that leaves the file alone. That case has to stay first, as
  // the other two are compared with it.
  std::vector<int16_t> heard_kept;
  for (const Case& c : std::vector<Case>{{"kept", [] {}},
                                         {"removed", [&] { fs::remove(song); }},
                                         {"replaced", [&] { std::ofstream(song) << "no module"; }}}) {
    // The song is put back for each case, since the one before may have removed or replaced it.
    // Overwriting is needed where the file is still there, as after the first case.
    fs::copy_file(BEATFLASH_BINARY_DIR "/assets/musiikki.s3m", song, fs::copy_options::overwrite_existing);
    host::Options o = ShowOptions(4);
    o.music = song;
    o.report = TempFile("replayed.json");
    FakeClock clock;
    FakeSound sound(clock);
    FakeViewer viewer(clock, 0.002, {{player::Control::kBack, 3.0, -1}});
    // These runs do not go through Watch, because it takes no frame sink and the change to the
    // file hangs on the first frame.
    player::WatchDevices devices{&viewer, &sound, &clock};
    AtFirstFrame at_first_frame(c.change);
    ASSERT_EQ(host::RunShow(o, nullptr, &at_first_frame, &devices), 0) << c.what;
    const nlohmann::json report = ReadJson(*o.report);
    // Without a seek there is no replay and the checks on the music would prove nothing.
    EXPECT_EQ(report["window"]["seeks"], 1) << c.what;
    EXPECT_EQ(report["music"]["module_loaded"], true) << c.what;
    if (heard_kept.empty()) heard_kept = sound.played();
    EXPECT_TRUE(sound.played() == heard_kept) << c.what << ": the replay sounds as it did";
  }
}

TEST(WatchSeek, PastTheEndTheShowEndsThroughItsOwnEnd) {
  FakeClock clock;
  FakeSound sound(clock);
  // Right at 1 s aims past the end at 4 s, so the replay meets the Esc at 4 s before it can reach
  // its target.
  FakeViewer viewer(clock, 0.002, {{player::Control::kForward, 1.0, -1}});
  host::Options o = ShowOptions(4);  // Esc at 4 s: the exit chain ends the show
  const Watched w = Watch(o, clock, viewer, &sound, "past-end");
  EXPECT_EQ(w.exit_code, 0);
  EXPECT_EQ(viewer.after_seek_, std::nullopt) << "nothing shown after the seek";
  EXPECT_NEAR(w.report["show_seconds"].get<double>(), 4.0, 0.1);
  EXPECT_EQ(w.report["window"]["seeks"], 1);

  // --start past the end of the whole show: it plays to its end, unseen.
  FakeViewer unseen(clock, 0.002);
  // Without --until nothing cuts the run short, so the end it reaches is the show's own.
  host::Options whole = ShowOptions(0);
  whole.start_seconds = 500;
  // The clock and the device go on from the first run, where they stand; Watch measures from the
  // clock's reading at its start.
  const Watched end = Watch(whole, clock, unseen, &sound, "start-past-end");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(unseen.shown_, 0u);
  EXPECT_GT(end.report["show_seconds"].get<double>(), 100.0);
  // Less than the 500 s asked for: the run stopped at the end of the show and did not go on to the
  // start time.
  EXPECT_LT(end.report["show_seconds"].get<double>(), 500.0);
  EXPECT_TRUE(end.report["parts"].back()["complete"].get<bool>()) << "the sequence ran to its end";
}

TEST(WatchKeys, EscPressedLiveEndsTheShowAtOnceDespiteLaterScriptedKeys) {
  FakeClock clock;
  FakeSound sound(clock);
  // The last field is a keyboard scan code. 0x01 is Esc going down and 0x81, the same code with
  // the top bit set, is Esc coming up.
  FakeViewer viewer(clock, 0.002, {{player::Control::kPause, 2.0, -1, 0x01}, {player::Control::kPause, 2.0, -1, 0x81}});
  host::Options o = ShowOptions(12);
  // If keys were handed over strictly in the order they were queued, the live Esc would wait for
  // this one and the show would last past 8 s.
  o.keys.push_back({8.0, 0x39});  // a scripted space, queued before the live Esc
  const Watched w = Watch(o, clock, viewer, &sound, "live-esc");
  EXPECT_EQ(w.exit_code, 0);
  EXPECT_GE(w.report["show_seconds"].get<double>(), 2.0);
  EXPECT_LT(w.report["show_seconds"].get<double>(), 2.05) << "the Esc waited behind the scripted keys";
}

TEST(WatchSeek, TheReportCountsUnderrunsAtSeeksApartFromTheOthers) {
  // The device runs dry at 2 s (while playing on), then right after a
  // seek's landing, and once more a second later.
  FakeViewer::Press dry_at_2{player::Control::kPause, 2.0, -1}, dry_after_seek{player::Control::kPause, 13.1, -1},
      dry_later{player::Control::kPause, 14.2, -1};
  // The list holds pointers because a braced list of the presses themselves would hold copies, and
  // the originals would stay as they were.
  for (FakeViewer::Press* p : {&dry_at_2, &dry_after_seek, &dry_later}) p->starve = true;
  FakeClock clock;
  FakeSound sound(clock);
  // Right at 3 s lands at 13 s, ten seconds on. The dry spell at 13.1 s is then a tenth of a
  // second after the landing and counts as the seek's; the ones at 2 s and 14.2 s do not.
  FakeViewer viewer(clock, 0.002, {dry_at_2, {player::Control::kForward, 3.0, -1}, dry_after_seek, dry_later});
  viewer.sound_ = &sound;
  const Watched w = Watch(ShowOptions(16), clock, viewer, &sound, "underruns");
  ASSERT_EQ(w.exit_code, 0);
  EXPECT_EQ(w.report["window"]["underruns_at_seeks"], 1);
  EXPECT_EQ(w.report["window"]["underruns_otherwise"], 2);
  // The device's total covers both kinds, 1 and 2, so an underrun missing from either count would
  // show here.
  EXPECT_EQ(w.report["gf1"]["audio_underruns"], 3);
}

TEST(WatchControls, EscEndsTheShowWhilePausedAndWhileSeeking) {
  {
    FakeClock clock;
    FakeSound sound(clock);
    // Esc comes half a wall second into the pause. Show time stands at 2 s by then, so a show that
    // ends below 2.1 s has not played on to take the key.
    FakeViewer viewer(clock, 0.002, {{player::Control::kPause, 2.0, -1}, {player::Control::kPause, -1, 0.5, 0x01}});
    const Watched w = Watch(ShowOptions(12), clock, viewer, &sound, "esc-paused");
    EXPECT_EQ(w.exit_code, 0);
    EXPECT_LT(w.report["show_seconds"].get<double>(), 2.1) << "the Esc waited for the pause to end";
    EXPECT_NEAR(w.report["window"]["paused_seconds"].get<double>(), 0.5, 0.05);
  }
  {
    // A replay that takes wall time, and Esc pressed while it runs.
    FakeClock clock;
    // Each look at the clock costs a thousandth of a second, so the replay is still under way when
    // Esc comes 0.1 s after Right. With a free clock it would be over before the key.
    clock.tick_ = 1e-3;
    FakeSound sound(clock);
    FakeViewer viewer(clock, 0.002, {{player::Control::kForward, 1.0, -1}, {player::Control::kPause, -1, 0.1, 0x01}});
    const Watched w = Watch(ShowOptions(20), clock, viewer, &sound, "esc-seeking");
    EXPECT_EQ(w.exit_code, 0);
    // The seek counts from its start, even though Esc stops it on the way.
    EXPECT_EQ(w.report["window"]["seeks"], 1);
    EXPECT_EQ(viewer.after_seek_, std::nullopt) << "the seek never arrived";
    // Right at 1 s aims at 11 s, so an end before that shows the replay was cut off and not
    // finished first.
    EXPECT_LT(w.report["show_seconds"].get<double>(), 11.0);
  }
}

// The list of lines is compared as a whole, so a missing, extra or misplaced one fails the test.
TEST(WatchControls, EveryControlSaysWhatItDid) {
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.002,
                    {{player::Control::kFullScreen, 1.0, -1}, {player::Control::kFullScreen, 1.5, -1},
                     {player::Control::kScreenshot, 2.0, -1}, {player::Control::kVolumeDown, 2.5, -1},
                     {player::Control::kMute, 3.0, -1}, {player::Control::kHelp, 3.5, -1},
                     {player::Control::kRestart, 4.0, -1}});
  const Watched w = Watch(ShowOptions(6), clock, viewer, &sound, "feedback");
  ASSERT_EQ(w.exit_code, 0);
  // Seven presses and seven lines, but not one for one: help changes the bar and says nothing,
  // while restart gives two, one as the replay begins and one with the position it reached.
  const std::vector<std::string> expected = {"full screen", "window", "saved beatflash-00m01.00s.png", "volume -2 dB",
                                             "muted",       "seeking...", "0:00 / 0:06  part 1 of 1"};
  EXPECT_EQ(viewer.lines_, expected);
  EXPECT_FALSE(viewer.full_screen_);
  // Help, mute and volume are read after the restart, so they also show that going back to the
  // start leaves them alone.
  EXPECT_TRUE(viewer.bar_.help);
  EXPECT_TRUE(viewer.bar_.muted);
  EXPECT_EQ(viewer.bar_.volume_db, -2.0);
}

TEST(WatchControls, VolumeAndMuteAreKeptForTheNextRun) {
  const fs::path state = TempFile("state");
  // A folder left by an earlier run would give the first show a volume other than the one it
  // starts with by default.
  fs::remove_all(state);
  // The variable is set before the first store is made, so both stores work in the test's folder
  // and not in the user's own.
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const fs::path file = state / "beatflash" / "player";
  EXPECT_EQ(host::StateFilePath(), file);
  {
    host::StateFile store;
    FakeClock clock;
    FakeSound sound(clock);
    // Two steps of 2 dB down and then mute give the -4 and the 1 expected in the file.
    FakeViewer viewer(clock, 0.002, {{player::Control::kVolumeDown, 1.0, -1}, {player::Control::kVolumeDown, 1.2, -1},
                                     {player::Control::kMute, 1.4, -1}});
    ASSERT_EQ(Watch(ShowOptions(2), clock, viewer, &sound, "keep", &store).exit_code, 0);
    std::ifstream in(file);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "volume_db -4\nmuted 1\n");
  }
  {
    host::StateFile store;
    FakeClock clock;
    FakeSound sound(clock);
    // One step up from the kept -4 dB gives -2, which no single step up from 0 could give.
    FakeViewer viewer(clock, 0.002, {{player::Control::kVolumeUp, 1.0, -1}});
    ASSERT_EQ(Watch(ShowOptions(2), clock, viewer, &sound, "kept", &store).exit_code, 0);
    // One entry for the volume set at the start and one for the key. The first is checked for the
    // kept values, so the store must be read before the sound begins.
    ASSERT_GE(sound.volumes_.size(), 2u);
    EXPECT_EQ(sound.volumes_.front().db, -4.0) << "the sound starts at the kept volume";
    EXPECT_TRUE(sound.volumes_.front().muted);
    EXPECT_EQ(viewer.lines_.back(), "volume -2 dB");
    EXPECT_EQ(player::ParseListenSettings(store.Load()).volume_db, -2.0);
  }
  // Later tests in this process then no longer see the folder.
  unsetenv("XDG_STATE_HOME");
}

TEST(WatchBar, AppearsOnPointerFadesAfterTwoSecondsAndStaysWhilePaused) {
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer::Press pointer{player::Control::kPause, 1.0, -1};
  pointer.pointer = true;
  // Both presses of the pause key count in wall seconds: it begins 4 s after the pointer moved and
  // ends 3 s later, 7 s after it.
  FakeViewer viewer(clock, 0.002, {pointer, {player::Control::kPause, -1, 4.0}, {player::Control::kPause, -1, 3.0}});
  const Watched w = Watch(ShowOptions(10), clock, viewer, &sound, "bar");
  ASSERT_EQ(w.exit_code, 0);
  const auto& seen = viewer.bar_opacity_;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().opacity, 0.0) << "hidden until the pointer moves";
  // The first sample at full opacity marks the pointer's move. The later times are measured from
  // it, because the move takes effect with the next picture and not at an exact moment.
  const auto shown = std::find_if(seen.begin(), seen.end(), [](const auto& o) { return o.opacity == 1.0; });
  ASSERT_NE(shown, seen.end());
  const double t0 = shown->wall;
  // A 14 ms frame apart at most: the bar is drawn with the pictures.
  constexpr double kFrame = 0.015;
  // Samples fall into three stretches: before the move, while the bar is held, and from the end of
  // the fade to the pause. The fade itself, with one frame after it, is left out here since its
  // values depend on when pictures fall; it is checked below.
  for (const auto& o : seen) {
    SCOPED_TRACE(o.wall - t0);
    if (o.wall < t0) {
      EXPECT_EQ(o.opacity, 0.0);
    } else if (o.wall < t0 + player::kBarHold) {
      EXPECT_EQ(o.opacity, 1.0);
    } else if (o.wall > t0 + player::kBarHold + player::kBarFade + kFrame && o.wall < t0 + 4.0) {
      EXPECT_EQ(o.opacity, 0.0);
    }
  }
  // The search starts at the first opaque sample, for the bar is also at 0 before the pointer
  // moves.
  const auto faded = std::find_if(shown, seen.end(), [](const auto& o) { return o.opacity == 0.0; });
  ASSERT_NE(faded, seen.end());
  EXPECT_NEAR(faded->wall, t0 + player::kBarHold + player::kBarFade, kFrame);
  EXPECT_TRUE(std::any_of(shown, faded, [](const auto& o) { return o.opacity > 0.2 && o.opacity < 0.8; }))
      << "it fades rather than vanishing";
  // Paused 4 s later: shown for the whole pause, hidden again after it.
  const auto paused = std::find_if(faded, seen.end(), [](const auto& o) { return o.opacity == 1.0; });
  ASSERT_NE(paused, seen.end());
  EXPECT_NEAR(paused->wall, t0 + 4.0, 0.05);
  // Falling below full opacity is the first sign of the fade.
  const auto after = std::find_if(paused, seen.end(), [](const auto& o) { return o.opacity < 1.0; });
  ASSERT_NE(after, seen.end());
  // The bar begins to fade as soon as the pause ends and is not held again, as a hold would put
  // this well past 7 s.
  EXPECT_NEAR(after->wall, t0 + 7.0, 0.05);
}

TEST(WatchTitle, LengthPartAndSound) {
  FakeClock clock;
  FakeViewer viewer(clock, 0.001);
  const Watched w = Watch(ShowOptions(9.5), clock, viewer, nullptr, "title");
  ASSERT_EQ(w.exit_code, 0);
  // Without a sound device the wall clock paces.
  EXPECT_NEAR(w.wall_seconds, w.report["show_seconds"].get<double>(), 0.1);
  // A run of 9.5 s gives 0:09 for both the position and the length: seconds are cut and not
  // rounded. It also lasts long enough to be in the second of its two parts.
  EXPECT_EQ(viewer.title_, "2/2 Title \u00b7 0:09 / 0:09 \u00b7 no sound \u00b7 beatflash");
  EXPECT_EQ(w.report["window"]["sound"], false);
}

}  // namespace

namespace {

// The fields are set after parsing, so the refusal has to come from RunShow itself and not from
// the option parser.
TEST(WatchStart, AHeadlessRunRefusesStart) {
  host::Options o = ShowOptions(2);
  o.headless = true;
  o.start_seconds = 1;
  EXPECT_EQ(host::RunShow(o), 2);
}

}  // namespace

// --- Clips from the window (R) -------------------------------------------
namespace {

// The clip's replay runs the built beatflash and encodes losslessly and in
// one piece, so that decoded pictures compare exactly; the settings last as
// long as the test.
class LosslessClips {
 public:
  // The replay is a process of its own, so the settings travel in the environment it inherits.
  // They must be in place before the clip's replay is started.
  LosslessClips() {
    host::SetReplayProgram(BEATFLASH_BINARY_DIR "/beatflash");
    setenv("BEATFLASH_TEST_LOSSLESS", "1", 1);
    setenv("BEATFLASH_TEST_STRETCHES", "1", 1);
  }
  // An ASSERT returns from the test at once. The destructor runs then too, so later tests do not
  // get these settings.
  ~LosslessClips() {
    host::SetReplayProgram("");
    unsetenv("BEATFLASH_TEST_LOSSLESS");
    unsetenv("BEATFLASH_TEST_STRETCHES");
  }
};

TEST(WatchClip, TheClipKeyWritesTheMarkedStretchAsItsScreenshotsShowIt) {
  // The first program encodes the clip and the second is needed to read it back, so with either
  // missing nothing could be checked.
  if (!host::FindProgram("ffmpeg") || !host::FindProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const LosslessClips lossless;
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.002, {{player::Control::kClip, 1.2, -1}, {player::Control::kClip, 2.7, -1}});
  host::Options o = ShowOptions(3.5);
  o.record_width = 320;
  o.record_height = 240;
  o.look = player::Look::kPixel;  // compared with the screenshots scaled block by block
  const fs::path folder = TempFile("clips");
  // Leftovers from an earlier run are cleared, so a clip or screenshot found here was made by this
  // one.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The size and look are set before this, as the writer gets the options here. The same 320 by
  // 240 is used to scale the screenshots for comparison.
  host::ClipWriter clips(o, folder);
  player::WatchDevices devices{&viewer, &sound, &clock, nullptr, &clips};
  ASSERT_EQ(host::RunShow(o, nullptr, nullptr, &devices), 0);
  // The clip is made apart from the show and may outlast it. Its result and file are read after
  // this wait.
  clips.Wait();

  const std::vector<host::ClipWriter::Clip> written = clips.finished();
  ASSERT_EQ(written.size(), 1u);
  const host::ClipWriter::Clip& clip = written[0];
  ASSERT_TRUE(clip.saved);
  const double from = machine::UnitsToSeconds(clip.from), to = machine::UnitsToSeconds(clip.to);
  // A press takes effect at a picture at or after its time, so the exact ends are not known
  // beforehand. The file name, the messages and the screenshots below use the ends the clip
  // reports.
  EXPECT_GE(from, 1.2);
  EXPECT_GE(to, 2.7);
  EXPECT_EQ(clip.file.filename(), "beatflash-" + player::ClipTimeText(from) + "-" + player::ClipTimeText(to) + ".mp4");
  EXPECT_EQ(clips.TakeDone(), "saved " + clip.file.filename().string());
  EXPECT_NE(std::find(viewer.lines_.begin(), viewer.lines_.end(), "clip from " + player::ClipTimeText(from) + ": R again to end it"),
            viewer.lines_.end());

  host::Options headless = ShowOptions(3.5);
  headless.headless = true;
  // A straight run gives the reference pictures at exactly the clip's two ends.
  headless.screenshots = {{from, folder / "from.png"}, {to, folder / "to.png"}};
  ASSERT_EQ(host::RunShow(headless), 0);
  const auto frames = record_test::DecodedFrames(clip.file);
  // The stretch is about 1.5 s, so a handful of frames would mean most of it is missing. The floor
  // also makes sure there is a first and a last frame to read.
  ASSERT_GT(frames.size(), 10u);
  EXPECT_TRUE(record_test::DecodedPicture(clip.file, 0) == record_test::ScaledScreenshot(folder / "from.png", 320, 240));
  // Frames count from 0, so the last is the size less one. It must match the picture at the second
  // press, which means the end of the stretch belongs to the clip.
  EXPECT_TRUE(record_test::DecodedPicture(clip.file, static_cast<int>(frames.size()) - 1) ==
              record_test::ScaledScreenshot(folder / "to.png", 320, 240));
  // The first and last pictures differ: the clip is not one still picture.
  EXPECT_NE(frames.front().md5, frames.back().md5);
  EXPECT_NEAR(record_test::StreamSeconds(clip.file, "v:0"), to - from, 0.05);
}

}  // namespace
