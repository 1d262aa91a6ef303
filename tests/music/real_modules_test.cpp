// Modules from the wild: each loads and plays a minute of song time, and
// the player never reads outside a pattern block or a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "player_fixture.h"

namespace test {
namespace {

// The shared test modules sit beside the checkout (../shared/modules).
std::filesystem::path ModulesFolder() {
  if (const char* dir = std::getenv("BEATFLASH_MODULES_DIR")) return dir;
  const auto beside = std::filesystem::path(BEATFLASH_SOURCE_DIR).parent_path() / "shared" / "modules";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) return beside;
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

// The commands and S forms the packed patterns of the loaded module use.
std::set<std::string> CommandsUsed() {
  std::set<std::string> used;
  const uint16_t patterns = ReadWord(Module.ModuleHeader + s3m::kPatNum);
  for (uint16_t i = 0; i < patterns && i < s3m::kMaxPatterns; ++i) {
    const uint8_t* p = Module.PatternTable[i];
    if (!p) continue;
    const uint16_t length = ReadWord(p);
    for (uint16_t pos = 2; pos < length;) {
      const uint8_t flag = p[pos++];
      if (flag == 0) continue;
      if (flag & 0x20) pos += 2;
      if (flag & 0x40) pos += 1;
      if (flag & 0x80) {
        const char letter = static_cast<char>('A' - 1 + p[pos]);
        used.insert(letter == 'S' ? std::string("S") + "0123456789ABCDEF"[p[pos + 1] >> 4] : std::string(1, letter));
        pos += 2;
      }
    }
  }
  return used;
}

TEST_F(RealModuleTest, TheShowsOwnSongUsesEveryCommandAndPlaysToItsLoop) {
  const auto own = std::filesystem::path(BEATFLASH_BINARY_DIR) / "assets" / "musiikki.s3m";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(own, ec)) GTEST_SKIP() << "the build has not made " << own;
  pc.dos().MapFile("musiikki.s3m", own);
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_EQ(ReadWord(Module.ModuleHeader + s3m::kInsNum), 10);
  EXPECT_EQ(ReadWord(Module.ModuleHeader + s3m::kPatNum), 16);
  const uint16_t orders = ReadWord(Module.ModuleHeader + s3m::kOrdNum);
  EXPECT_EQ(orders, 18);
  EXPECT_EQ(Module.ModuleHeader[51] & 0x80, 0x80) << "stereo";
  EXPECT_EQ(Module.ModuleHeader[53], 252) << "with a default pan table";
  EXPECT_EQ(CommandsUsed(), (std::set<std::string>{"A", "B", "C", "D", "E", "F", "O", "Q", "S8", "SC", "T"}));
  // Played from the start until the song loops back to its first order.
  StartPlayer();
  uint64_t song_time = 0;  // PIT counts
  uint8_t furthest = 0;
  bool looped = false;
  while (song_time < 300 * machine::kPitHz && !looped) {
    const uint8_t before = Player.OrderPos;
    PlayerTick();
    song_time += TickPeriod(Player.Tempo);
    ExpectPlayerStateInBounds();
    if (HasFatalFailure()) return;
    furthest = std::max(furthest, Player.OrderPos);
    looped = furthest > 0 && before > 0 && Player.OrderPos == 0;
  }
  EXPECT_TRUE(looped);
  const double seconds = static_cast<double>(song_time) / machine::kPitHz;
  EXPECT_GT(seconds, 110.0) << "long enough to cover the show";
  EXPECT_LT(seconds, 150.0);
}

TEST_F(RealModuleTest, TheShowsOwnSongPlaysAMinute) {
  const auto own = std::filesystem::path(BEATFLASH_BINARY_DIR) / "assets" / "musiikki.s3m";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(own, ec)) GTEST_SKIP() << "the build has not made " << own;
  PlayAMinute(own);
}

}  // namespace
}  // namespace test
