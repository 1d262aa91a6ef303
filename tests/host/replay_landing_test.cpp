// A seek's replay runs the machine unheard and composes next to nothing on
// its way (the card steps its voices without mixing, the waits and the
// runs of stores go in stretches): from its target on, the watched run
// must sound and show exactly as the run from the start does there, for
// targets all through the show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "machine/machine.h"
#include "player/watch_session.h"
#include "support/watch_fakes.h"

namespace {

using testing_support::FakeClock;
using testing_support::FakeSound;
using testing_support::FakeViewer;

constexpr double kWatched = 1.0;  // show seconds compared after each target

// The pictures completed within `span` show seconds from each of `starts`, by time.
class PicturesAfter final : public machine::FrameSink {
 public:
  PicturesAfter(std::vector<double> starts, double span) {
    for (double s : starts) windows_.push_back({machine::SecondsToUnits(s), machine::SecondsToUnits(s + span)});
  }
  bool WantsPicture(machine::Time start, machine::Time period) override {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const Window& w) { return start + 2 * period >= w.from && start <= w.to; });
  }
  void OnFrame(const machine::Frame& frame) override {
    const bool inside = std::any_of(windows_.begin(), windows_.end(),
                                    [&](const Window& w) { return frame.time >= w.from && frame.time <= w.to; });
    if (!frame.pixels.empty() && inside) hashes[frame.time] = testing_support::FrameHash(frame);
  }
  std::map<machine::Time, uint64_t> hashes;

 private:
  struct Window {
    machine::Time from, to;
  };
  std::vector<Window> windows_;
};

struct Heard {
  std::vector<int16_t> sound;  // every frame the device got, after the line gain
  std::map<machine::Time, uint64_t> pictures;
};

// A watched run without pictures of its own (a face that shows none), from
// `start` to `until`, with the pictures kept for kWatched seconds from each of `kept`.
Heard Watch(double start, double until, std::vector<double> kept) {
  const std::string until_text = std::to_string(until);
  std::vector<const char*> args = {"beatflash", "--quiet", "--clock", "12:00:00", "--until", until_text.c_str()};
  host::Options o = *host::ParseOptions(static_cast<int>(args.size()), args.data()).options;
  if (start > 0) o.start_seconds = start;
  FakeClock clock;
  FakeSound sound(clock);
  FakeViewer viewer(clock, 0.001);
  viewer.pictures_ = false;
  player::WatchDevices devices{&viewer, &sound, &clock};
  PicturesAfter pictures(std::move(kept), kWatched);
  EXPECT_EQ(host::RunShow(o, nullptr, &pictures, &devices), 0);
  return {sound.received(), pictures.hashes};
}

TEST(ReplayLanding, FromItsTargetOnAReplaySoundsAndShowsAsTheRunFromTheStart) {
  // The caption, the noise, the greetings' text, the fire, the last part.
  const double targets[] = {2.5, 20.3, 64.7, 90.2, 111.6};
  const double last = targets[std::size(targets) - 1] + kWatched;
  const Heard whole = Watch(0, last, {std::begin(targets), std::end(targets)});
  for (const double target : targets) {
    SCOPED_TRACE(target);
    const Heard replay = Watch(target, target + kWatched, {target});
    // The sound the device got from the landing on: somewhere in the whole
    // run's, found by its first samples, and the same from there to the end.
    ASSERT_GT(replay.sound.size(), static_cast<size_t>(2 * 0.9 * kWatched * 19000));
    constexpr size_t kKey = 4096;
    const auto at = std::search(whole.sound.begin(), whole.sound.end(), replay.sound.begin(),
                                replay.sound.begin() + kKey);
    ASSERT_NE(at, whole.sound.end()) << "the replay's first sound is nowhere in the run from the start";
    ASSERT_NE(std::count(replay.sound.begin(), replay.sound.begin() + kKey, 0), static_cast<long>(kKey))
        << "silence would match anywhere";
    ASSERT_LE(replay.sound.size(), static_cast<size_t>(whole.sound.end() - at));
    // Its last moments are the program's end (the exit chain silences the
    // card at --until), where the run from the start plays on.
    constexpr size_t kEnd = 2 * 256;
    EXPECT_TRUE(std::equal(replay.sound.begin(), replay.sound.end() - kEnd, at));
    // The pictures of the same moments, each the same.
    ASSERT_GT(replay.pictures.size(), 50u);
    for (const auto& [time, hash] : replay.pictures) {
      const auto same = whole.pictures.find(time);
      ASSERT_NE(same, whole.pictures.end()) << "no picture at " << machine::UnitsToSeconds(time) << " s";
      EXPECT_EQ(hash, same->second) << "the picture at " << machine::UnitsToSeconds(time) << " s";
    }
  }
}

}  // namespace
