// Modules from the wild: each loads and plays a minute of song time, and
// the player never reads outside a pattern block or a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "player_fixture.h"

namespace test {
namespace {

std::filesystem::path ModulesFolder() {
  if (const char* dir = std::getenv("BEATFLASH_MODULES_DIR")) return dir;
  return "/work/shared/modules";
}

std::vector<std::filesystem::path> RealModules() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ModulesFolder(), ec)) {
    if (entry.path().extension() == ".s3m") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Everything the player may index with stays inside its table.
void ExpectPlayerStateInBounds() {
  if (Player.CurrentPattern) {
    const uint16_t end = PatternBlockLength(Player.CurrentPattern);
    ASSERT_LE(Player.ReadPos, end);
    ASSERT_LE(Player.RowStart, end);
  }
  ASSERT_LE(Player.Row, 64);
  ASSERT_LT(Player.Speed, 128);
  ASSERT_NE(Player.Tempo, 0);
  for (const ChannelState& ch : Player.Channels) {
    ASSERT_LE(ch.Volume, 64);
    ASSERT_TRUE(ch.Voice < kPlayerVoices || ch.Voice == kNoVoice) << int{ch.Voice};
    ASSERT_GE(ch.Instrument, 1);
  }
}

class RealModuleTest : public PlayerTest {
 protected:
  void PlayAMinute(const std::filesystem::path& file) {
    SCOPED_TRACE(file.filename().string());
    console.text.clear();
    pc.dos().MapFile("musiikki.s3m", file);
    Load();
    ASSERT_TRUE(Module.Loaded);
    EXPECT_TRUE(pc.runtime().diagnostics().empty());
    EXPECT_NE(console.text.find(" bytes free after loading module"), std::string::npos);
    StartPlayer();
    const uint64_t minute = 60 * machine::kPitHz;
    uint64_t song_time = 0;  // PIT counts
    while (song_time < minute) {
      PlayerTick();
      song_time += TickPeriod(Player.Tempo);
      ExpectPlayerStateInBounds();
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(Player.Stats.RowsPlayed, 100u);
    EXPECT_GT(Player.Stats.NotesStarted, 50u);
    for (uint16_t n = 1; n <= InsNum(); ++n) EXPECT_LE(InstrumentRecord(n)[s3m::kInsNoteOnVolume], 64);
  }
};

TEST_F(RealModuleTest, EachLoadsAndPlaysAMinuteWithinItsTables) {
  const auto files = RealModules();
  if (files.empty()) GTEST_SKIP() << "no modules in " << ModulesFolder() << " (set BEATFLASH_MODULES_DIR)";
  for (const auto& file : files) {
    PlayAMinute(file);
    if (HasFatalFailure()) return;
  }
}

TEST_F(RealModuleTest, TheShowsOwnSongPlaysAMinute) {
  const auto own = std::filesystem::path(BEATFLASH_BINARY_DIR) / "assets" / "musiikki.s3m";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(own, ec)) GTEST_SKIP() << "the build has not made " << own;
  PlayAMinute(own);
}

}  // namespace
}  // namespace test
