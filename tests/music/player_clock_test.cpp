// The player's clock: start, tick timing, rows, the order list, jumps and
// breaks, voice housekeeping, and the song-level safety limits.
#include <gtest/gtest.h>

#include "frame/exit_chain.h"
#include "player_fixture.h"

namespace test {
namespace {

std::vector<uint8_t> SilentRows() { return PackRows({}); }

TEST_F(PlayerTest, StartPlayerSetsUpTheSongAndArmsADeferredSlot) {
  S3mModule m = OnePatternSong({});
  m.pan_flag = 252;
  m.pan = {0x2C, 0x23};
  StartSong(m);
  // Starting at 99 puts the counter past a normal speed, so the very first tick already begins a
  // row. The pending jump makes that row open the song at its first position.
  EXPECT_EQ(Player.Tick, 99);
  EXPECT_TRUE(Player.JumpPending);
  EXPECT_EQ(Player.FreqConstant, 427536u);
  EXPECT_EQ(Player.Speed, 6);
  EXPECT_EQ(Player.Tempo, 125);
  EXPECT_EQ(Player.CurrentPattern, Module.PatternTable[0]);
  // The pattern block opens with a two-byte length word, so reading starts behind it.
  EXPECT_EQ(Player.ReadPos, 2);
  for (int c = 0; c < 32; ++c) {
    // Voice 32 means the channel holds no voice; on the other side, owner 255 marks a voice that
    // belongs to no channel.
    EXPECT_EQ(Ch(c).Voice, 32);
    EXPECT_EQ(Ch(c).Instrument, 1);
    EXPECT_EQ(Ch(c).NotePeriod, 0);
  }
  EXPECT_EQ(Ch(0).Pan, 0x2C);
  EXPECT_EQ(Ch(1).Pan, 0x23);
  EXPECT_EQ(Ch(2).Pan, 3) << "no pan in the file's byte: the left of its channel setting";
  EXPECT_EQ(Ch(20).Pan, 12) << "nor in its unused setting: the stereo default";
  EXPECT_EQ(GusVoices.VoiceOwner[31], 255);
  ASSERT_NE(Player.PlayerSlot, 0);
  const TimerSlot& slot = TimerService.SlotTable[Player.PlayerSlot];
  // 2982950 / 125 = 23863.6, cut to a whole count.
  EXPECT_EQ(slot.Period, 23863u) << "tempo 125: a tick every 23863 counts";
  EXPECT_EQ(slot.Kind, kDeferred);
  EXPECT_EQ(slot.Handler, &PlayerTick);
  EXPECT_NE(ExitChain.Head, kNilFarPtr) << "StopPlayer registered";
  // The register holds the voice count less one in its low bits under 0xC0: 0xC0 + 17 = 0xD1.
  EXPECT_EQ(gf1.GlobalReg(0x0E), 0xD1) << "18 active voices";
}

TEST_F(PlayerTest, WithoutAModuleNoSlotAndNoShutdown) {
  Load();  // no file
  StartPlayer();
  EXPECT_EQ(Player.PlayerSlot, 0);
  EXPECT_EQ(TimerService.HighestSlot, 0);
  EXPECT_EQ(ExitChain.Head, kNilFarPtr);
  // Still 0 and not 99: StartPlayer left before it touched the song state.
  EXPECT_EQ(Player.Tick, 0);
}

TEST_F(PlayerTest, SpeedSixGivesARowEverySixTicks) {
  StartSong(OnePatternSong({}, 6));
  std::vector<int> row_ticks;
  for (int t = 1; t <= 20; ++t) {
    PlayerTick();
    if (Player.Tick == 0) row_ticks.push_back(t);
  }
  EXPECT_EQ(row_ticks, (std::vector<int>{1, 7, 13, 19}));
  EXPECT_EQ(Player.Row, 3);
}

// The counter runs up from 99, so a header speed of 110 is first reached after 11 ticks.
TEST_F(PlayerTest, HeaderSpeed110StartsTheFirstRowOnTheEleventhTick) {
  StartSong(OnePatternSong({}, 110));
  Ticks(10);
  EXPECT_TRUE(RowStarts().empty());
  Ticks(1);
  EXPECT_EQ(RowStarts().size(), 1u);
}

TEST_F(PlayerTest, OrderListWithSkipAndEndMarkers) {
  S3mModule m = OnePatternSong({});
  m.orders = {0, 254, 1, 255};
  m.patterns.push_back(PatternOf(SilentRows()));
  StartSong(m);
  Ticks(6 * 128);
  const auto rows = RowStarts();
  ASSERT_EQ(rows.size(), 128u);
  EXPECT_EQ(rows[0], std::make_tuple(0, 0, 0));
  EXPECT_EQ(rows[63], std::make_tuple(0, 0, 63));
  EXPECT_EQ(rows[64], std::make_tuple(2, 1, 0)) << "the 254 is skipped without a pause";
  EXPECT_EQ(rows[127], std::make_tuple(2, 1, 63));
  // These 200 row times cover row times 128 to 327. With no pattern left, the order list is still
  // looked at every 64 rows, at 128, 192, 256 and 320: four changes on top of the two real ones.
  Ticks(6 * 200);
  EXPECT_EQ(RowStarts().size(), 128u) << "from the 255 on no row is decoded";
  EXPECT_EQ(Player.CurrentPattern, nullptr);
  EXPECT_EQ(Player.Stats.RowsPlayed, 128u);
  // Orders 0 and 2, the end marker, and every 64 silent rows after it.
  EXPECT_EQ(Player.Stats.PatternChanges, 6u);
}

TEST_F(PlayerTest, BreakToRow16PlaysTheNextPatternsFirst48Rows) {
  // The break row is taken as a plain hex number: 0x10 is row 16. Only the row counter starts
  // there, so 16 to 63 leaves 48 rows, while the data is read from the top of the pattern.
  S3mModule m = OnePatternSong({{At(0).Fx('C', 0x10)}});
  m.orders = {0, 1, 255};
  m.patterns.push_back(PatternOf(PackRows({{At(0).Play(0x40, 1)}})));
  StartSong(m);
  Ticks(6 * 60);
  const auto rows = RowStarts();
  ASSERT_EQ(rows.size(), 49u);
  EXPECT_EQ(rows[1], std::make_tuple(1, 1, 16));
  EXPECT_EQ(rows[48], std::make_tuple(1, 1, 63));
  EXPECT_EQ(Player.Stats.NotesStarted, 1u) << "pattern 1 is read from its first row";
}

TEST_F(PlayerTest, BreakRowAbove63StartsTheNextPatternAtRow0) {
  // 0x50 is 80, outside 0 to 63, so the whole pattern follows: 1 + 64 = 65 rows.
  S3mModule m = OnePatternSong({{At(0).Fx('C', 0x50)}});
  m.orders = {0, 1, 255};
  m.patterns.push_back(PatternOf(SilentRows()));
  StartSong(m);
  Ticks(6 * 70);
  const auto rows = RowStarts();
  ASSERT_EQ(rows.size(), 65u);
  EXPECT_EQ(rows[1], std::make_tuple(1, 1, 0));
  EXPECT_EQ(rows[64], std::make_tuple(1, 1, 63));
}

// One jump row and the row that must follow it; `what` becomes the test's name.
struct JumpCase {
  const char* what;
  std::vector<Cell> row;
  std::tuple<int, int, int> next;  // order, pattern, row
};

class JumpTest : public PlayerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, FirstJumpOfTheRowCounts) {
  S3mModule m = OnePatternSong({{}, GetParam().row});
  // All three orders play pattern 0, so the order position alone tells where a jump landed.
  m.orders = {0, 0, 0, 255};
  StartSong(m);
  Ticks(6 * 3);
  const auto rows = RowStarts();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], GetParam().next);
}

// Entries are handled in the order they are listed. In c_then_b the break wins: it goes to the
// next order, 1, at row 0x20 = 32, and the later B is dropped.
INSTANTIATE_TEST_SUITE_P(
    Player, JumpTest,
    ::testing::Values(JumpCase{"b_then_c", {At(5).Fx('B', 2), At(9).Fx('C', 0x20)}, {2, 0, 0}},
                      JumpCase{"c_then_b", {At(5).Fx('C', 0x20), At(9).Fx('B', 2)}, {1, 0, 32}},
                      JumpCase{"b_alone", {At(3).Fx('B', 2)}, {2, 0, 0}}),
    [](const auto& p) { return std::string(p.param.what); });

// With speed 0 the counter has reached the speed on each tick, so it never leaves 0.
TEST_F(PlayerTest, SpeedZeroMakesEveryTickARow) {
  StartSong(OnePatternSong({{At(0).Fx('A', 0)}}));
  Ticks(5);
  EXPECT_EQ(Player.Speed, 0) << "A is not in the recall set";
  EXPECT_EQ(RowStarts().size(), 5u);
}

TEST_F(PlayerTest, TempoCommandRewritesTheSlotPeriod) {
  StartSong(OnePatternSong({{At(0).Fx('T', 0x60)}, {At(0).Fx('T', 0)}}));
  // A reference into the table, so it shows the period the command writes into the live slot:
  // 2982950 / 96 = 31072 counts.
  const TimerSlot& slot = TimerService.SlotTable[Player.PlayerSlot];
  Ticks(1);
  EXPECT_EQ(Player.Tempo, 0x60);
  EXPECT_EQ(slot.Period, 2982950u / 0x60);
  Ticks(6);
  EXPECT_EQ(Player.Tempo, 0x60) << "T00 keeps the tempo";
  EXPECT_EQ(slot.Period, 2982950u / 0x60);
}

TEST_F(PlayerTest, UnplayableHeaderSpeedAndTempoFallBack) {
  S3mModule m = OnePatternSong({{At(0).Fx('A', 200)}});
  m.speed = 200;
  m.tempo = 0;
  StartSong(m);
  EXPECT_EQ(Player.Speed, 127);
  EXPECT_EQ(Player.Tempo, 125);
  EXPECT_EQ(TimerService.SlotTable[Player.PlayerSlot].Period, 23863u);
  // 99 + 28 = 127, the highest speed the player accepts.
  Ticks(28);
  EXPECT_EQ(RowStarts().size(), 1u) << "the first row starts when the tick counter reaches 127";
  EXPECT_EQ(Player.Speed, 127) << "A with 128 or more keeps the speed";
  Ticks(127);
  EXPECT_EQ(RowStarts().size(), 2u);
}

TEST_F(PlayerTest, PatternNumbersPast100AreSilentPatterns) {
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1)}});
  for (int i = 1; i < 102; ++i) m.patterns.push_back(PatternOf(PackRows({{At(0).Play(0x40, 1)}})));
  // Pattern 101 exists in the file but gets no data in the player. Its 64 row times pass without a
  // row start, and the 65th is row 0 of order 1.
  m.orders = {101, 0, 255};
  StartSong(m);
  Ticks(6 * 65);
  const auto rows = RowStarts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_tuple(1, 0, 0));
}

TEST_F(PlayerTest, HousekeepingFreesStoppedAndFadedVoices) {
  StartSong(OnePatternSong({{At(0).Play(0x40, 1), At(1).Play(0x40, 1)}, {At(1).Play(254, 0)}}));
  Ticks(1);
  ASSERT_EQ(Ch(0).Voice, 0);
  ASSERT_EQ(Ch(1).Voice, 1);
  EXPECT_EQ(GusVoices.VoiceOwner[0], 0);
  // Bit 0 of the voice control register says that the voice has stopped; the next tick's
  // housekeeping looks for it.
  gf1.VoiceReg(0, 0x00) |= 1;  // voice 0 reaches its end
  Ticks(1);
  EXPECT_EQ(GusVoices.VoiceOwner[0], 255);
  EXPECT_EQ(Ch(0).Voice, 32) << "the channel lets go of a stopped voice";
  EXPECT_EQ(gf1.VoiceReg(0, 0x09), 0);
  EXPECT_EQ(Ch(1).Voice, 1);
  Ticks(5);  // row 1: the cut releases voice 1 to fade
  EXPECT_EQ(Ch(1).Voice, 32);
  EXPECT_EQ(GusVoices.VoiceFading[1], 1);
  // Register 9 is the current volume. A fading voice is given back only at 0x2000 or below, so
  // both sides of that limit are tried.
  gf1.VoiceReg(1, 0x09) = 0x2001;
  Ticks(1);
  EXPECT_EQ(GusVoices.VoiceFading[1], 1) << "above 8192 it keeps fading";
  gf1.VoiceReg(1, 0x09) = 0x2000;
  Ticks(1);
  EXPECT_EQ(GusVoices.VoiceFading[1], 0);
  EXPECT_EQ(GusVoices.VoiceOwner[1], 255);
}

TEST_F(PlayerTest, StopPlayerClearsTheSlotAndResetsTheCard) {
  StartSong(OnePatternSong({{At(0).Play(0x40, 1)}}));
  Ticks(1);
  const uint8_t slot = Player.PlayerSlot;
  // Without a level here, the 0 after StopPlayer would prove nothing.
  ASSERT_NE(gf1.VoiceReg(0, 0x09), 0);
  StopPlayer();
  EXPECT_EQ(TimerService.SlotTable[slot].Period, 0u);
  EXPECT_EQ(TimerService.SlotTable[slot].Handler, nullptr);
  // 0xC0 + 13, again the voice count less one.
  EXPECT_EQ(gf1.GlobalReg(0x0E), 0xCD) << "GusInit leaves 14 voices";
  EXPECT_EQ(gf1.VoiceReg(0, 0x09), 0);
}

}  // namespace
}  // namespace test
