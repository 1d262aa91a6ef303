// The music start-up as the program runs it: the song plays from the timer
// interrupt at its speed and tempo, the background flashes with its notes,
// and a rejected module leaves a silent show with nothing of the player.
#include <gtest/gtest.h>

#include "frame/exit_chain.h"
#include "frame/main_block.h"
#include "player_fixture.h"
#include "support/fake_retrace.h"
#include "timer/frame_slot.h"

namespace test {
namespace {

// StartMusic, then a few seconds of show, then the program end.
void MusicForThreeSeconds() {
  ResetProgramState();
  InitExitChain();
  InitTimerUnit();
  StartMusic();
  DelayMs(3000);
  Halt(0);
}

class MusicStartupTest : public PlayerTest {
 protected:
  machine::ProgramTerminated Run() { return machine::RunProgram(pc, &MusicForThreeSeconds); }
  FakeRetrace beam{pc};
};

// A note on channel 0 at volume 64 every row.
S3mModule NoteEveryRow() {
  std::vector<std::vector<Cell>> rows;
  for (int r = 0; r < 64; ++r) rows.push_back({At(0).Play(0x40, 1)});
  S3mModule m = OnePatternSong(rows, 6);
  m.orders = {0, 0, 0, 255};
  return m;
}

TEST_F(MusicStartupTest, SongPlaysFromTheTimerAtItsSpeedAndTempo) {
  WriteModule(NoteEveryRow());
  const auto end = Run();
  EXPECT_EQ(end.exit_code, 0);
  ASSERT_TRUE(Module.Loaded);
  EXPECT_NE(console.text.find("loading patterns.\r\n"), std::string::npos);
  EXPECT_EQ(console.text.substr(console.text.size() - 7), "<clear>") << "the loader's messages vanish";
  EXPECT_EQ(Player.PlayerSlot, 2) << "after the frame slot";
  EXPECT_EQ(TimerService.SlotTable[2].Period, 0u) << "StopPlayer ran at the end";

  std::vector<machine::Time> starts;
  for (const machine::MarkedEvent& e : pc.markers().events()) {
    if (e.tag == kRowStartMarker) starts.push_back(e.when);
  }
  // 3 s at 50 ticks a second, a row every 6 ticks.
  ASSERT_GE(starts.size(), 24u);
  EXPECT_LE(starts.size(), 26u);
  EXPECT_LT(machine::UnitsToSeconds(starts.front()), 0.25) << "the song starts with the show";
  // The first tick may wait behind the frame slot's retrace lock; from then
  // on the player's slot keeps its own grid of 23863 counts a tick.
  auto counts = [](machine::Time t) { return static_cast<double>(t) / machine::kUnitsPerPitCount; };
  const double per_row = (counts(starts.back()) - counts(starts[1])) / static_cast<double>(starts.size() - 2);
  EXPECT_NEAR(per_row, 6 * 23863, 3.0) << "PIT counts between rows";
  for (size_t i = 2; i < starts.size(); ++i) {
    EXPECT_NEAR(counts(starts[i]) - counts(starts[i - 1]), 6 * 23863, 400) << "row " << i;
  }
}

TEST_F(MusicStartupTest, BackgroundFlashesWithTheNotes) {
  WriteModule(NoteEveryRow());
  Run();
  // Colour 0 written from the frame slot: grey 16 for a note at volume 64,
  // black in the frames between.
  int flashes = 0, blacks = 0;
  const auto& w = beam.writes;
  for (size_t i = 0; i + 3 < w.size(); ++i) {
    if (w[i].port != FakeRetrace::kDacWriteIndex || w[i].value != 0) continue;
    const uint8_t r = w[i + 1].value, g = w[i + 2].value, b = w[i + 3].value;
    EXPECT_TRUE(r == g && g == b);
    if (r == 16) ++flashes;
    if (r == 0) ++blacks;
  }
  EXPECT_GE(flashes, 24);
  EXPECT_LE(flashes, 26) << "one flash per note";
  EXPECT_GT(blacks, 150);
}

TEST_F(MusicStartupTest, CutShortModuleGivesASilentShowWithoutThePlayer) {
  S3mFile f = BuildS3m(NoteEveryRow());
  f.bytes.resize(f.sample_offsets[0] + 10);
  WriteModule(f.bytes);
  const auto end = Run();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.runtime_error, 0);
  EXPECT_FALSE(Module.Loaded);
  ASSERT_EQ(pc.runtime().diagnostics().size(), 1u);
  EXPECT_NE(pc.runtime().diagnostics()[0].find("cut short"), std::string::npos);
  EXPECT_EQ(Player.PlayerSlot, 0);
  EXPECT_EQ(Player.Stats.RowsPlayed, 0u);
  EXPECT_NE(TimerService.SlotTable[1].Handler, nullptr) << "the frame slot runs as ever";
  for (const auto& w : beam.writes) EXPECT_NE(w.port, FakeRetrace::kDacData) << "no flash without a module";
}

TEST_F(MusicStartupTest, NoModuleGivesASilentShow) {
  const auto end = Run();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(Module.Loaded);
  EXPECT_TRUE(pc.runtime().diagnostics().empty()) << "a missing file is not reported";
  EXPECT_EQ(Player.PlayerSlot, 0);
  EXPECT_EQ(console.text, "<clear>");
}

}  // namespace
}  // namespace test
