// Row decoding, note start and the effect commands, compared tick by tick.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace test {
namespace {

// NotePeriodFor turns a note byte and a sample rate into a period, and the player divides its
// frequency constant 427536 by that to set a voice. The tests below follow this path: StartSong
// loads a small pattern, PlayerTick decodes a row and runs its effects, and the channel state and
// card registers are compared after given ticks. Tick 0 of a row decodes it, and the later ticks
// carry the running slides, cuts and retriggers.
TEST(NotePeriod, FormulaExamples) {
  struct Case {
    uint8_t note;
    uint32_t c2spd;
    uint16_t period;
  };
  // The high nibble is the octave and the low one the semitone: 0x50 has half the period of 0x40,
  // and so does doubling the rate to 16726. For 22050 it is 1712 * 8363 / 22050 = 649. In octave
  // 15 nothing is left of the period, and semitone 12 gives the same as semitone 0.
  for (const Case& c : {Case{0x40, 8363, 1712}, Case{0x49, 8363, 1016}, Case{0x3B, 8363, 1814},
                        Case{0x50, 8363, 856}, Case{0x40, 16726, 856}, Case{0x40, 22050, 649},
                        Case{254, 8363, 0}, Case{255, 8363, 0}, Case{0xF0, 8363, 0}, Case{0x4C, 8363, 1712}}) {
    EXPECT_EQ(NotePeriodFor(c.note, c.c2spd, 77), c.period) << std::hex << int{c.note} << " " << std::dec << c.c2spd;
  }
  // The third argument is the channel's present period; it is returned here because a rate of 0
  // cannot be divided by.
  EXPECT_EQ(NotePeriodFor(0x40, 0, 77), 77) << "a C2Spd of 0 keeps the period";
}

TEST_F(PlayerTest, NoteStartProgramsFrequencyPanSampleAndAttack) {
  // The second note has no volume byte, so it must fall back to the instrument's default 64 and
  // not keep the 40.
  S3mModule m = OnePatternSong({{At(3).Play(0x40, 1).Vol(40)}, {At(3).Play(0x50, 1)}});
  m.pan_flag = 252;
  m.pan[3] = 0x2B;
  StartSong(m);
  Ticks(1);
  ASSERT_EQ(Ch(3).Voice, 0);
  EXPECT_EQ(gf1.VoiceReg(0, 0x01), 249) << "427536 / 1712";
  // The pan byte goes to the register whole, with its 0x20 bit.
  EXPECT_EQ(gf1.VoiceReg(0, 0x0C), 0x2B);
  EXPECT_EQ(VoiceCurrentAddress(0), 10000u);
  EXPECT_EQ(gf1.VoiceReg(0, 0x08), VolumeTable[40] >> 8) << "attack up to the note's volume";
  // Register 7 is the low end of the volume ramp and register 8 the high end; the attack climbs
  // from 16 to the note's volume.
  EXPECT_EQ(gf1.VoiceReg(0, 0x07), 16);
  EXPECT_EQ(InstrumentRecord(1)[s3m::kInsNoteOnVolume], 40) << "what the beat flash reads";
  EXPECT_EQ(GusVoices.VoiceOwner[0], 3);
  // Row 1 starts on tick 7. The old voice fades out by itself while the new one sounds, so the
  // channel needs a second voice.
  Ticks(6);
  EXPECT_EQ(Ch(3).Voice, 1) << "a new note takes a fresh voice";
  EXPECT_EQ(GusVoices.VoiceFading[0], 1) << "and leaves the old one fading";
  EXPECT_EQ(gf1.VoiceReg(1, 0x01), 499) << "427536 / 856";
  EXPECT_EQ(Ch(3).Volume, 64) << "the instrument byte brings the default volume";
  EXPECT_EQ(Player.Stats.NotesStarted, 2u);
}

// Shared by the period and the volume tests. Both play at speed 4, so every four values make up
// one row.
struct TickCase {
  const char* what;
  std::vector<std::vector<Cell>> rows;
  std::vector<int> values;  // period or volume of channel 0 after each tick
};

std::vector<int> PeriodsOf(const std::vector<ChannelTick>& t) {
  std::vector<int> v;
  for (const auto& e : t) v.push_back(std::get<2>(e));
  return v;
}
std::vector<int> VolumesOf(const std::vector<ChannelTick>& t) {
  std::vector<int> v;
  for (const auto& e : t) v.push_back(std::get<3>(e));
  return v;
}

class PeriodSlideTest : public PlayerTest, public ::testing::WithParamInterface<TickCase> {};

// The last check ties the state to the card: after E02 the period 1736 must have reached the voice
// as 427536 / 1736 = 246.
TEST_P(PeriodSlideTest, PeriodAfterEachTick) {
  StartSong(OnePatternSong(GetParam().rows, 4));
  const auto trace = Trace(0, static_cast<int>(GetParam().values.size()));
  EXPECT_EQ(PeriodsOf(trace), GetParam().values);
  EXPECT_EQ(gf1.VoiceReg(0, 0x01), 427536 / GetParam().values.back());
}

// A note with period 1712, the starting point of all the slides below.
Cell C4(char fx, uint8_t info) { return At(0).Play(0x40, 1).Fx(fx, info); }

// A plain slide moves by four times its info on every tick but the first: E02 gives 1712, 1720,
// 1728, 1736. High nibble F does the same step once, on tick 0, and high nibble E a single step
// without the factor, 1712 + 2 = 1714. E raises the period and F lowers it. In the recall case row
// 1 has no new note, so tick 0 holds 1736 and the slide goes on from there.
INSTANTIATE_TEST_SUITE_P(
    Effects, PeriodSlideTest,
    ::testing::Values(TickCase{"EF2_once_by_8", {{C4('E', 0xF2)}}, {1720, 1720, 1720, 1720}},
                      TickCase{"EE2_once_by_2", {{C4('E', 0xE2)}}, {1714, 1714, 1714, 1714}},
                      TickCase{"E02_by_8_each_later_tick", {{C4('E', 0x02)}}, {1712, 1720, 1728, 1736}},
                      TickCase{"FF2_once_down_8", {{C4('F', 0xF2)}}, {1704, 1704, 1704, 1704}},
                      TickCase{"F02_down_8_each_later_tick", {{C4('F', 0x02)}}, {1712, 1704, 1696, 1688}},
                      TickCase{"E00_recalls_the_last_info",
                               {{C4('E', 0x02)}, {At(0).Fx('E', 0)}},
                               {1712, 1720, 1728, 1736, 1736, 1744, 1752, 1760}}),
    [](const auto& p) { return std::string(p.param.what); });

class VolumeSlideTest : public PlayerTest, public ::testing::WithParamInterface<TickCase> {};

// The trace is taken after each tick, so a change made on tick 0 already shows in the first value
// of its row.
TEST_P(VolumeSlideTest, VolumeAfterEachTick) {
  StartSong(OnePatternSong(GetParam().rows, 4));
  EXPECT_EQ(VolumesOf(Trace(0, static_cast<int>(GetParam().values.size()))), GetParam().values);
}

// Volume 32 leaves room to slide both ways, and differs from the default 64, so a return to the
// default can be seen.
Cell C4v32(uint8_t info) { return At(0).Play(0x40, 1).Vol(32).Fx('D', info); }

// The high nibble slides up and the low one down, on later ticks only. An F beside a nonzero
// nibble makes the slide fine: one step on tick 0. D0F has a zero beside its F and stays a plain
// slide: 32, 17, 2, then 0, as the volume is held within 0 to 64. A D00 with nothing to recall
// leaves 32 alone. At speed 4 the ticks run from 0 to 3, so a cut on tick 5 never comes.
INSTANTIATE_TEST_SUITE_P(
    Effects, VolumeSlideTest,
    ::testing::Values(TickCase{"D0F_down_15_on_later_ticks", {{C4v32(0x0F)}}, {32, 17, 2, 0}},
                      TickCase{"DF0_up_15_on_later_ticks", {{C4v32(0xF0)}}, {32, 47, 62, 64}},
                      TickCase{"DFF_changes_nothing", {{C4v32(0xFF)}}, {32, 32, 32, 32}},
                      TickCase{"D2F_fine_up_on_tick_0", {{C4v32(0x2F)}}, {34, 34, 34, 34}},
                      TickCase{"DF3_fine_down_on_tick_0", {{C4v32(0xF3)}}, {29, 29, 29, 29}},
                      TickCase{"D04_down", {{C4v32(0x04)}}, {32, 28, 24, 20}},
                      TickCase{"D00_recalls_D04", {{C4v32(0x04)}, {At(0).Fx('D', 0)}},
                               {32, 28, 24, 20, 20, 16, 12, 8}},
                      TickCase{"volume_byte_alone", {{At(0).Play(0x40, 1)}, {At(0).Vol(20)}}, {64, 64, 64, 64, 20}},
                      TickCase{"volume_above_64_is_no_volume", {{C4v32(0)}, {At(0).Vol(130)}}, {32, 32, 32, 32, 32}},
                      TickCase{"volume_255_is_the_default", {{C4v32(0)}, {At(0).Vol(255)}}, {32, 32, 32, 32, 64}},
                      TickCase{"SC2_cuts_on_tick_2", {{At(0).Play(0x40, 1).Fx('S', 0xC2)}}, {64, 64, 0, 0}},
                      TickCase{"SC0_never_cuts", {{At(0).Play(0x40, 1).Fx('S', 0xC0)}}, {64, 64, 64, 64}},
                      TickCase{"SC5_beyond_the_speed_never_cuts",
                               {{At(0).Play(0x40, 1).Fx('S', 0xC5)}},
                               {64, 64, 64, 64}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(PlayerTest, VolumeRampOfAVolumeByteReachesTheVoice) {
  StartSong(OnePatternSong({{At(0).Play(0x40, 1)}, {At(0).Vol(20)}}));
  Ticks(1);
  // The current volume is set by hand so that the new target lies below it and the ramp must run
  // down.
  gf1.VoiceReg(0, 0x09) = VolumeTable[64];  // the attack has reached full volume
  Ticks(6);
  // On the way down the target goes into the low end of the ramp, register 7; in an attack it goes
  // into register 8.
  EXPECT_EQ(gf1.VoiceReg(0, 0x07), VolumeTable[20] >> 8) << "ramp down to entry 20";
  // Bit 6 of the ramp control register selects the downward direction.
  EXPECT_EQ(gf1.VoiceReg(0, 0x0D), 0x40);
}

TEST_F(PlayerTest, SampleOffsetAndItsRecall) {
  // The offset counts in steps of 256 bytes: 0x10 * 256 = 4096. Row 1 has no O command and starts
  // at the front again, but the remembered 0x10 survives it for the O00 in row 2.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1).Fx('O', 0x10)},
                            {At(0).Play(0x40, 1)},
                            {At(0).Play(0x40, 1).Fx('O', 0x00)}}));
  Ticks(1);
  EXPECT_EQ(VoiceCurrentAddress(Ch(0).Voice), 10000u + 4096) << "O10: 4096 bytes into the sample frame";
  Ticks(6);
  EXPECT_EQ(VoiceCurrentAddress(Ch(0).Voice), 10000u);
  Ticks(6);
  EXPECT_EQ(VoiceCurrentAddress(Ch(0).Voice), 10000u + 4096) << "O00 repeats the previous offset";
}

TEST_F(PlayerTest, LoopedSampleLoopsBetweenItsPointsFromTheFrameStart) {
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1)}});
  m.instruments[0].flags = 1;
  m.instruments[0].loop_begin = 100;
  m.instruments[0].loop_end = 900;
  StartSong(m);
  Ticks(1);
  // An address is split over two registers: the high one holds it from bit 7 up, the low one has
  // the last seven bits at its top. The sample lies at 10000, so the loop points 100 and 900
  // become 10100 and 10900.
  EXPECT_EQ(gf1.VoiceReg(0, 0x02) << 7 | gf1.VoiceReg(0, 0x03) >> 9, 10100);
  EXPECT_EQ(gf1.VoiceReg(0, 0x04) << 7 | gf1.VoiceReg(0, 0x05) >> 9, 10900);
}

TEST_F(PlayerTest, S8xSetsThePanAtOnceAndWithoutAVoiceOnlyThePan) {
  // Channel 1 never plays a note, so S82 has no voice register to write. On channel 0 the command
  // comes a row after the note and must reach the ringing voice.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1), At(1).Fx('S', 0x82)}, {At(0).Fx('S', 0x81)}}));
  Ticks(1);
  EXPECT_EQ(Ch(1).Pan, 2);
  EXPECT_EQ(Ch(1).Voice, 32);
  Ticks(6);
  EXPECT_EQ(Ch(0).Pan, 1);
  EXPECT_EQ(gf1.VoiceReg(Ch(0).Voice, 0x0C), 1);
}

TEST_F(PlayerTest, Q03RetriggersOnceOnTheNextRowWithoutANote) {
  // Two different tests decide a retrigger. Later ticks fire when RetrigCount equals the interval,
  // tick 0 of a row without a note when it is a multiple of it. The count is 0 through row 0, so
  // the first to fire is tick 0 of row 1.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1).Fx('Q', 0x03)}, {At(0).Fx('Q', 0x00)}}, 4));
  Ticks(4);
  EXPECT_EQ(Player.Stats.NotesStarted, 1u) << "RetrigCount 0 is not 3";
  Ticks(1);
  EXPECT_EQ(Player.Stats.NotesStarted, 2u) << "tick 0: 0 is a multiple of 3";
  EXPECT_EQ(Ch(0).RetrigCount, 1);
  // Q00 puts the recalled info back into the channel.
  EXPECT_EQ(Ch(0).Info, 0x03);
  // The rest of row 1 and three more rows: the count stands at 1, which is not 3, and no further Q
  // command follows.
  Ticks(3 + 4 * 3);
  EXPECT_EQ(Player.Stats.NotesStarted, 2u);
}

TEST_F(PlayerTest, RetriggerIntervalZeroDividesNothing) {
  // The count 0 equals the interval 0 on the first later tick, which fires once and moves the
  // count on to 1. Tick 0 of row 1 must skip its multiple test, as that would divide by zero.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1).Fx('Q', 0x00)}, {At(0).Fx('Q', 0x00)}}, 4));
  Ticks(4);
  EXPECT_EQ(Player.Stats.NotesStarted, 2u) << "a later tick fires while RetrigCount equals the interval 0";
  Ticks(4);
  EXPECT_EQ(Player.Stats.NotesStarted, 2u) << "tick 0 with interval 0 never fires";
}

TEST_F(PlayerTest, RetriggerVolumeChanges) {
  StartSong(OnePatternSong({}));
  // Indexed by the high nibble: 1 to 5 take off 1, 2, 4, 8, 16, and 9 to 13 add the same steps. 6
  // is two thirds, 7 a half, 14 one and a half times, 15 double; 0 and 8 change nothing.
  const int from30[16] = {30, 29, 28, 26, 22, 14, 20, 15, 30, 31, 32, 34, 38, 46, 45, 60};
  for (int high = 0; high < 16; ++high) {
    // Retrigger changes both the volume and the voice, so the volume is set anew for each nibble.
    Ch(0).Volume = 30;
    Ch(0).Info = static_cast<uint8_t>(high << 4 | 3);
    Retrigger(0);
    EXPECT_EQ(Ch(0).Volume, from30[high]) << "high nibble " << high;
  }
  // The results are held within 0 to 64: 60 + 16, 40 * 2 and 50 * 3 / 2 all end at 64, and 3 - 16
  // at 0.
  for (const auto& [volume, high, result] : {std::tuple{60, 0xD, 64}, std::tuple{40, 0xF, 64},
                                             std::tuple{50, 0xE, 64}, std::tuple{3, 0x5, 0}}) {
    Ch(0).Volume = static_cast<uint8_t>(volume);
    Ch(0).Info = static_cast<uint8_t>(high << 4);
    Retrigger(0);
    EXPECT_EQ(Ch(0).Volume, result);
  }
}

TEST_F(PlayerTest, NoteCutSilencesAndReleasesTheVoice) {
  // Note 254 is the cut. It comes with instrument 0, which means no instrument byte, so no default
  // volume is brought back.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1)}, {At(0).Play(254, 0)}}));
  Ticks(7);
  EXPECT_EQ(Ch(0).Volume, 0);
  EXPECT_EQ(Ch(0).Voice, 32);
  EXPECT_EQ(GusVoices.VoiceFading[0], 1);
  EXPECT_EQ(gf1.VoiceReg(0, 0x07), 0x10) << "fading down to the silent level";
  EXPECT_EQ(Player.Stats.NotesStarted, 1u);
}

TEST_F(PlayerTest, InstrumentByteWithoutANoteChangesInstrumentAndLevel) {
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1).Vol(10)}});
  m.instruments.push_back(SampleOf(std::vector<uint8_t>(10, 0x80)));
  m.instruments[1].volume = 50;
  StartSong(m);
  Ticks(1);
  // Row 1: instrument 2 with note byte 255.
  Player.Channels[0].Instrument = 1;
  // Flag 0x20 announces a note and an instrument byte for channel 0; 255 is no note, 2 the
  // instrument, and the last 0 ends the row.
  const uint8_t entry[] = {0x20, 255, 2, 0};
  // After row 0 is decoded, ReadPos stands at the start of row 1, so the entry must be written
  // between the two rows.
  std::copy(std::begin(entry), std::end(entry), const_cast<uint8_t*>(Player.CurrentPattern) + Player.ReadPos);
  Ticks(6);
  EXPECT_EQ(Ch(0).Instrument, 2);
  EXPECT_EQ(Ch(0).Volume, 50);
  EXPECT_EQ(Player.Stats.NotesStarted, 1u) << "no note starts";
  EXPECT_EQ(gf1.VoiceReg(0, 0x08), VolumeTable[50] >> 8) << "the voice ramps to the new level";
}

TEST_F(PlayerTest, InstrumentNumberPastTheModuleIsIgnored) {
  // Instrument 9 does not exist; a valid number would have brought the volume from 20 back to 64.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1).Vol(20)}, {At(0).Play(0x50, 9)}}));
  Ticks(7);
  EXPECT_EQ(Ch(0).Instrument, 1);
  EXPECT_EQ(Ch(0).Volume, 20) << "no default volume read from past the table";
  EXPECT_EQ(Ch(0).NotePeriod, 856) << "the note plays on the channel's instrument";
  EXPECT_EQ(Player.Stats.NotesStarted, 2u);
}

// A note on an instrument without a sample on the card (a synthesiser type, an
// empty record, a sample the loader found no room for) does everything a
// note does up to the voice start: the flash hears it, the ringing note is
// released, the channel takes a fresh silent voice. Only the start and its
// attack are left out.
class NonSampleNoteTest : public PlayerTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(NonSampleNoteTest, EndsTheOldNoteAndStartsNoVoice) {
  const uint8_t type = GetParam();
  // Row 1 asks for instrument 2, which has no sample, while voice 0 still sounds.
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1)}, {At(0).Play(0x40, 2).Vol(40)}});
  m.instruments.push_back(NotASample(type));
  StartSong(m);
  Ticks(1);
  ASSERT_EQ(Ch(0).Voice, 0);
  Ticks(6);
  EXPECT_EQ(InstrumentRecord(2)[s3m::kInsNoteOnVolume], 40) << "the beat flash counts it";
  EXPECT_EQ(GusVoices.VoiceFading[0], 1) << "the ringing note is released";
  EXPECT_EQ(gf1.VoiceReg(0, 0x07), 0x10) << "and fades down to the silent level";
  ASSERT_EQ(Ch(0).Voice, 1) << "a fresh voice";
  EXPECT_EQ(GusVoices.VoiceOwner[1], 0);
  EXPECT_EQ(gf1.VoiceReg(1, 0x01), 249) << "its frequency is set";
  EXPECT_EQ(gf1.VoiceReg(1, 0x09), 0) << "at volume 0";
  // Address 0, where a started sample would show 10000.
  EXPECT_EQ(VoiceCurrentAddress(1), 0u) << "never started";
  EXPECT_EQ(gf1.VoiceReg(1, 0x08), 0) << "no attack";
  // The counter goes up with a voice start, not with a decoded note.
  EXPECT_EQ(Player.Stats.NotesStarted, 1u);
}

INSTANTIATE_TEST_SUITE_P(EmptyAndSynthesiserTypes, NonSampleNoteTest, ::testing::Values(uint8_t{0}, uint8_t{2}),
                         [](const auto& p) { return "type_" + std::to_string(p.param); });

TEST_F(PlayerTest, PeriodZeroLeavesTheFrequencyAlone) {
  StartSong(OnePatternSong({{At(0).Play(0xF0, 1)}}));
  // A mark in voice 0, the first one to be handed out: a frequency write at the note start would
  // replace it.
  gf1.VoiceReg(0, 0x01) = 0x1234;
  Ticks(1);
  ASSERT_EQ(Ch(0).Voice, 0);
  EXPECT_EQ(Ch(0).NotePeriod, 0);
  EXPECT_EQ(gf1.VoiceReg(0, 0x01), 0x1234);
}

TEST_F(PlayerTest, C2SpdZeroKeepsThePeriod) {
  // On instrument 1 the note 0x50 would give 856; the rate 0 of instrument 2 keeps the 1712 of row
  // 0.
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1)}, {At(0).Play(0x50, 2)}});
  m.instruments.push_back(SampleOf(std::vector<uint8_t>(10, 0x80)));
  m.instruments[1].c2spd = 0;
  StartSong(m);
  Ticks(7);
  EXPECT_EQ(Ch(0).Instrument, 2);
  EXPECT_EQ(Ch(0).NotePeriod, 1712);
}

TEST_F(PlayerTest, TwoEntriesForOneChannelAreProcessedInTurn) {
  // The second entry only changes the volume, so the note is started once and the last volume
  // stands.
  StartSong(OnePatternSong({{At(0).Play(0x40, 1).Vol(10), At(0).Vol(30)}}));
  Ticks(1);
  EXPECT_EQ(Ch(0).Volume, 30);
  EXPECT_EQ(Player.Stats.NotesStarted, 1u);
}

TEST_F(PlayerTest, ChannelListRunningPastItsBlockIsCutThere) {
  // Row 0: a whole entry for channel 0, then the first two bytes of a
  // four-byte entry for channel 1, where the block ends.
  S3mModule m = OnePatternSong({{At(0).Play(0x40, 1), At(1).Play(0x40, 1).Vol(10)}});
  // The length word, the three bytes of channel 0's entry (flag, note, instrument), and two of
  // channel 1's four.
  m.patterns[0].stored_length = 2 + 3 + 2;
  m.orders = {0, 0, 255};
  StartSong(m);
  const uint16_t end = PatternBlockLength(Player.CurrentPattern);
  ASSERT_EQ(end, 7);
  // 130 row times cover both passes of 64 rows and the end marker; the limits are checked after
  // every tick, since a position past the block could be passing.
  for (int t = 0; t < 6 * 130; ++t) {
    PlayerTick();
    ASSERT_LE(Player.ReadPos, end);
    ASSERT_LE(Player.RowStart, end);
  }
  EXPECT_EQ(Player.Stats.NotesStarted, 2u) << "channel 0 in both passes";
  EXPECT_EQ(Ch(1).Volume, 0) << "the cut entry is never decoded";
  // The row count goes on to 64 in each pass although the data ends inside row 0.
  EXPECT_EQ(Player.Stats.RowsPlayed, 128u);
}

}  // namespace
}  // namespace test
