// The player core as both faces use it: the same watch session with the
// window's options and with the page's (a seek forward runs on, control
// goes back to the face while it seeks), on fakes of the devices. Whatever
// the face, the same key history gives the same pictures, the same seek
// lands on the same picture, and part navigation lands on the same parts;
// every picture presented is the one a headless run with the same keys
// has at that time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/marker.h"
#include "platform/pc.h"
#include "player/card_sound.h"
#include "player/run_settings.h"
#include "player/show_survey.h"
#include "player/watch_session.h"
#include "support/watch_fakes.h"

namespace {

using player::Control;
using testing_support::FakeClock;
using testing_support::FakeSound;
using testing_support::FakeViewer;
using testing_support::ShownFrame;
using Press = FakeViewer::Press;

// A small program whose picture remembers the keys: each frame paints a
// row in the colour of the last byte the keyboard delivered. Three parts
// start at 0.5 s, 5 s and 10 s; it ends after 15 s.
uint8_t g_last_key = 0;
void RememberKey() {
  g_last_key = InPortB(0x60);
  OutPortB(0x20, 0x20);
}
void KeyPainter() {
  g_last_key = 0;
  SetInterruptVector(0x09, &RememberKey);
  BiosSetVideoMode(0x13);
  constexpr int kFrames = 15 * 70;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame == 35 || frame == 350 || frame == 700) {
      if (frame > 35) MarkPartEnd();
      MarkPartStart(frame == 35 ? "FirstPart" : frame == 350 ? "SecondPart" : "ThirdPart");
    }
    const uint16_t row = static_cast<uint16_t>(frame % 200);
    for (uint16_t x = 0; x < 320; ++x) PokeB(0xA000, static_cast<uint16_t>(row * 320 + x), g_last_key);
    DelayMs(14);
  }
  MarkPartEnd();
}

const machine::MachineProfile& Profile() {
  static const machine::MachineProfile profile = *machine::FindMachineProfile("486");
  return profile;
}

player::RunSettings Settings() {
  player::RunSettings s;
  s.clock = {12, 0, 0};
  return s;
}

player::WatchOptions WindowFace() { return {}; }
player::WatchOptions PageFace() {
  player::WatchOptions o;
  o.run_on_forward = true;
  o.hand_back_every = 0.03;
  return o;
}

struct Watched {
  std::vector<ShownFrame> shown, landings;
  std::vector<player::LiveKeyLog::Entry> keys;
  std::vector<player::WatchState> states;
  std::vector<player::Look> looks;
  std::vector<std::string> lines;
  player::WatchFigures figures;
  player::ShowOutline outline;
  int runs = 0;
  std::string title;
  std::vector<FakeViewer::Opacity> bar_opacity;
  std::vector<bool> links_asked_paused;
};

// A watched run as a face runs it: a survey, then fresh machines until the
// program ends, each bound to the session until it ends or seeks.
Watched Watch(const player::WatchOptions& face, std::vector<Press> script, player::WatchStart start = {},
              bool audible = true) {
  FakeClock clock;
  FakeSound sound(clock);
  sound.audible_ = audible;
  FakeViewer viewer(clock, 0.001, std::move(script));
  machine::Machine survey(Profile());
  player::ConfigureRun(survey, Settings());
  Watched w;
  w.outline = player::SurveyShow(survey, &KeyPainter);
  player::WatchSession session({&viewer, &sound, &clock, nullptr}, w.outline, start, face);
  for (bool ended = false; !ended;) {
    machine::Machine pc(Profile());
    player::ConfigureRun(pc, Settings());
    player::CardSound card(pc);
    pc.vga().SetFrameSink(&session);
    const player::RunBinding binding(&session, pc, card);
    ++w.runs;
    try {
      machine::RunProgram(pc, &KeyPainter);
      ended = true;
    } catch (const player::SeekRequest&) {
    }
  }
  w.shown = viewer.shown_frames_;
  w.landings = viewer.landings_;
  w.keys = session.keys().entries();
  w.states = viewer.states_;
  w.looks = viewer.looks_;
  w.lines = viewer.lines_;
  w.figures = session.Figures();
  w.title = viewer.title_;
  w.bar_opacity = viewer.bar_opacity_;
  w.links_asked_paused = viewer.links_asked_paused_;
  return w;
}

// Every frame of a headless run with `keys` pressed at their times.
class AllFrames final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame& frame) override { hashes[frame.time] = testing_support::FrameHash(frame); }
  std::map<machine::Time, uint64_t> hashes;
};
std::map<machine::Time, uint64_t> Reference(const std::vector<player::LiveKeyLog::Entry>& keys) {
  machine::Machine pc(Profile());
  player::ConfigureRun(pc, Settings());
  for (const auto& k : keys) pc.keyboard().QueueScanCode(k.when, k.byte);
  AllFrames frames;
  pc.vga().SetFrameSink(&frames);
  machine::RunProgram(pc, &KeyPainter);
  return frames.hashes;
}

void ExpectReferencePictures(const Watched& w, const std::map<machine::Time, uint64_t>& reference, const char* face) {
  ASSERT_FALSE(w.shown.empty()) << face;
  size_t differing = 0;
  for (const ShownFrame& f : w.shown) {
    const auto it = reference.find(f.time);
    if (it == reference.end() || it->second != f.hash) ++differing;
  }
  EXPECT_EQ(differing, 0u) << face << ": of " << w.shown.size() << " pictures";
}

double Seconds(machine::Time t) { return machine::UnitsToSeconds(t); }

TEST(WatchFaces, TheSameKeyHistoryGivesTheSamePicturesWhateverTheFace) {
  // Two keys pressed and released live, a seek forward (the page runs on,
  // the window replays), a seek back over the keys (both replay and press
  // them again), then to the end.
  const std::vector<Press> script = {
      {Control::kPause, 1.0, -1, 0x1E}, {Control::kPause, 1.2, -1, 0x9E}, {Control::kPause, 2.0, -1, 0x30},
      {Control::kPause, 2.3, -1, 0xB0}, {Control::kForward, 3.0, -1},    {Control::kBack, 13.5, -1, -1, true},
  };
  const Watched window = Watch(WindowFace(), script);
  const Watched page = Watch(PageFace(), script);
  ASSERT_EQ(window.keys.size(), 4u);
  ASSERT_EQ(page.keys.size(), window.keys.size());
  for (size_t i = 0; i < window.keys.size(); ++i) {
    EXPECT_EQ(page.keys[i].when, window.keys[i].when) << i;
    EXPECT_EQ(page.keys[i].byte, window.keys[i].byte) << i;
  }
  EXPECT_EQ(window.runs, 3) << "the window replays for both seeks";
  EXPECT_EQ(page.runs, 2) << "the page runs on forward and replays back";
  EXPECT_EQ(window.figures.seeks, 2);
  EXPECT_EQ(page.figures.seeks, 2);

  const auto reference = Reference(window.keys);
  ExpectReferencePictures(window, reference, "window");
  ExpectReferencePictures(page, reference, "page");
  // The keys are in the pictures: without them the show looks otherwise.
  EXPECT_NE(Reference({}).rbegin()->second, reference.rbegin()->second);

  ASSERT_EQ(window.landings.size(), 2u);
  EXPECT_EQ(page.landings, window.landings);
  EXPECT_NEAR(Seconds(window.landings[0].time), 13.0, 0.02);
  EXPECT_NEAR(Seconds(window.landings[1].time), 3.5, 0.02);
  // Both presented the show from each landing to the end, frame for frame.
  EXPECT_GT(window.shown.size(), 700u);
  EXPECT_EQ(page.shown.size(), window.shown.size());
}

TEST(WatchFaces, PartNavigationLandsOnTheSamePartsWhateverTheFace) {
  // Page Down from the first part, Page Down again, then Page Up within two
  // seconds of the third part's start: back to the second.
  const std::vector<Press> script = {
      {Control::kNextPart, 1.0, -1, -1, true},
      {Control::kNextPart, 6.0, -1, -1, true},
      {Control::kPreviousPart, 10.5, -1, -1, true},
  };
  const Watched window = Watch(WindowFace(), script);
  const Watched page = Watch(PageFace(), script);
  ASSERT_EQ(window.landings.size(), 3u);
  EXPECT_EQ(page.landings, window.landings);
  // Each landing shows the picture on the screen at the part's start.
  const auto& parts = window.outline.parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_NEAR(parts[1].start, 5.0, 0.2);
  const double expected[] = {parts[1].start, parts[2].start, parts[1].start};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_LE(Seconds(window.landings[i].time), expected[i]) << i;
    EXPECT_GT(Seconds(window.landings[i].time), expected[i] - 0.015) << i;
  }
  const auto reference = Reference({});
  ExpectReferencePictures(window, reference, "window");
  ExpectReferencePictures(page, reference, "page");
}

TEST(WatchFaces, APausedStartHoldsThePictureOfItsTimeUntilPlay) {
  for (const auto& [face, options] : {std::pair{"window", WindowFace()}, std::pair{"page", PageFace()}}) {
    SCOPED_TRACE(face);
    const Watched w = Watch(options, {{Control::kPause, -1, 2.0}}, {4.0, true});
    ASSERT_FALSE(w.shown.empty());
    // The first picture is the one on the screen at 4 s, shown at once.
    EXPECT_LE(Seconds(w.shown.front().time), 4.0);
    EXPECT_GT(Seconds(w.shown.front().time), 4.0 - 0.015);
    EXPECT_NEAR(w.figures.paused_seconds, 2.0, 0.02);
    const std::vector<player::WatchState> states = {player::WatchState::kSeeking, player::WatchState::kPaused,
                                                    player::WatchState::kPlaying};
    EXPECT_EQ(w.states, states);
    ExpectReferencePictures(w, Reference({}), face);
  }
}

TEST(WatchFaces, TheLookGoesOnWithLAcrossSeeksAndLeavesThePicturesAlone) {
  // L, a seek forward (the page runs on, the window replays), L again after it.
  const std::vector<Press> script = {
      {Control::kLook, 1.0, -1}, {Control::kForward, 2.0, -1}, {Control::kLook, 13.0, -1}};
  player::WatchStart crt;
  crt.look = player::Look::kCrt;
  for (const auto& [face, options] : {std::pair{"window", WindowFace()}, std::pair{"page", PageFace()}}) {
    SCOPED_TRACE(face);
    const Watched w = Watch(options, script, crt);
    // The start's look, then one step for each L: the seek kept the look.
    EXPECT_EQ(w.looks, (std::vector<player::Look>{player::Look::kCrt, player::Look::kPixel, player::Look::kSharp}));
    for (const char* line : {"look: pixel", "look: sharp"})
      EXPECT_NE(std::find(w.lines.begin(), w.lines.end(), line), w.lines.end()) << line;
    EXPECT_EQ(w.figures.seeks, 1);
    ExpectReferencePictures(w, Reference({}), face);
  }
}

// The page's own inputs: a tap on the picture takes the bar away at once
// (not while paused), "copy link" says what it copied, and a sound device
// that is there but never heard makes the title say so.
TEST(WatchFaces, ATapHidesTheBarCopyLinkSaysWhatItCopiedAndSilenceIsNamed) {
  Press pointer{Control::kPause, 1.0};
  pointer.pointer = true;
  Press hide{Control::kPause, -1, 0.5};
  hide.hide_bar = true;
  Press link{Control::kPause, -1, 0.5};
  link.copy_link = true;
  Press pause{Control::kPause, -1, 0.5};
  Press hide_paused = hide;
  Press link_paused = link;
  const Watched w = Watch(PageFace(), {pointer, hide, link, pause, hide_paused, link_paused, {Control::kEnd, -1, 0.5}},
                          {}, false);
  const auto& seen = w.bar_opacity;
  const auto shown = std::find_if(seen.begin(), seen.end(), [](const auto& o) { return o.opacity == 1.0; });
  ASSERT_NE(shown, seen.end());
  const auto gone = std::find_if(shown, seen.end(), [](const auto& o) { return o.opacity < 1.0; });
  ASSERT_NE(gone, seen.end());
  EXPECT_EQ(gone->opacity, 0.0) << "taken away at once, not faded";
  EXPECT_NEAR(gone->wall - shown->wall, 0.5, 0.05) << "at the tap, not after the 2 s hold";
  const auto again = std::find_if(gone, seen.end(), [](const auto& o) { return o.opacity == 1.0; });
  ASSERT_NE(again, seen.end()) << "the pause brings it back";
  // The tap comes 0.5 s into the pause, the end 1.5 s into it.
  const double paused_at = again->wall;
  EXPECT_TRUE(std::none_of(again, seen.end(), [&](const auto& o) { return o.wall < paused_at + 1.4 && o.opacity < 1.0; }))
      << "a tap while paused leaves it";
  EXPECT_EQ(w.links_asked_paused, (std::vector<bool>{false, true}));
  EXPECT_EQ(std::count(w.lines.begin(), w.lines.end(), "link copied: ?t=1.5"), 2);
  EXPECT_NE(w.title.find("no sound"), std::string::npos) << w.title;
}

}  // namespace
