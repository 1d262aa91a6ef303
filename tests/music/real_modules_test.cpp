// Modules from the wild: each loads and plays a minute of song time, and
// the player never reads outside a pattern block or a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <set>
#include <string>

#include "player_fixture.h"
#include "support/modules_folder.h"

namespace test {
namespace {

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
  const auto files = SharedModules();
  if (files.empty()) GTEST_SKIP() << NoSharedModules();
  for (const auto& file : files) {
    PlayAMinute(file);
    if (HasFatalFailure()) return;
  }
}

// The notes a module's file holds for its song, counted from the file's
// own bytes: every pattern in order up to the end marker, all 64 rows of
// each read on past the length the file states, and only the notes whose
// channel plays a sample instrument. For modules without jumps and
// retriggers, as those counted here are.
uint32_t SampleNotesInTheFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto word = [&](size_t at) { return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8); };
  const uint32_t orders = word(32);
  const uint32_t instruments = word(34);
  const uint32_t patterns = word(36);
  const size_t instrument_table = 96 + orders;
  const size_t pattern_table = instrument_table + 2 * instruments;
  const auto is_sample = [&](uint32_t n) {
    return n >= 1 && n <= instruments && b.at(word(instrument_table + 2 * (n - 1)) * 16) == 1;
  };
  std::array<uint32_t, 32> instrument{};
  instrument.fill(1);
  uint32_t notes = 0;
  for (uint32_t o = 0; o < orders && b.at(96 + o) != 255; ++o) {
    const uint32_t pattern = b.at(96 + o);
    if (pattern >= patterns || word(pattern_table + 2 * pattern) == 0) continue;
    size_t pos = word(pattern_table + 2 * pattern) * 16 + 2;
    for (int row = 0; row < 64; ++row) {
      for (uint8_t flag; (flag = b.at(pos++)) != 0;) {
        if (flag & 0x20) {
          const uint8_t note = b.at(pos);
          if (b.at(pos + 1) != 0) instrument[flag & 0x1F] = b.at(pos + 1);
          notes += note < 254 && is_sample(instrument[flag & 0x1F]);
          pos += 2;
        }
        pos += (flag & 0x40 ? 1 : 0) + (flag & 0x80 ? 2 : 0);
      }
    }
  }
  return notes;
}

// Whose pattern lengths leave out the length word itself: their last rows
// play like every other.
TEST_F(RealModuleTest, ModulesWhoseLengthsLeaveOutTheLengthWordPlayEveryNote) {
  if (SharedModules().empty()) GTEST_SKIP() << NoSharedModules();
  for (const char* name : {"monsterz-music.s3m", "softtec.s3m", "stars.s3m"}) {
    const std::filesystem::path file = ModulesFolder() / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      std::printf("%s is not in %s: not played\n", name, ModulesFolder().c_str());
      continue;
    }
    SCOPED_TRACE(name);
    pc.dos().MapFile("musiikki.s3m", file);
    Load();
    ASSERT_TRUE(Module.Loaded);
    StartPlayer();
    // To the song's end: the order list runs out and no pattern is left.
    for (uint64_t song_time = 0; song_time < 900 * machine::kPitHz; song_time += TickPeriod(Player.Tempo)) {
      PlayerTick();
      if (Player.CurrentPattern == nullptr && Player.Stats.RowsPlayed > 0) break;
    }
    EXPECT_EQ(Player.CurrentPattern, nullptr) << "the song ends";
    EXPECT_EQ(Player.Stats.NotesStarted, SampleNotesInTheFile(file));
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
  console.text.clear();
  Load();
  ASSERT_TRUE(Module.Loaded);
  EXPECT_TRUE(pc.runtime().diagnostics().empty());
  EXPECT_NE(console.text.find(" bytes free after loading module"), std::string::npos);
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
  for (uint16_t n = 1; n <= InsNum(); ++n) EXPECT_LE(InstrumentRecord(n)[s3m::kInsNoteOnVolume], 64);
  const double seconds = static_cast<double>(song_time) / machine::kPitHz;
  EXPECT_GT(seconds, 110.0) << "long enough to cover the show";
  EXPECT_LT(seconds, 150.0);
}

}  // namespace
}  // namespace test
