// AllocateVoice: the free voice, the quietest fading voice, the quietest
// voice, nothing; and the bookkeeping of a steal.
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "gus/gus_voices.h"
#include "music/player_state.h"
#include "support/fake_gf1.h"
#include "support/port_recorder.h"

namespace {

// Checks which voice AllocateVoice picks and what it changes on the way. The choice rests on
// VoiceOwner, VoiceFading and the volume in card register 0x09, while each channel's Voice field
// points back at the voice it plays. Tests first make every player voice owned, so that none is
// free, then alter a few entries and compare the tables, the card registers or the port traffic
// after the call.
constexpr uint16_t kBase = 0x220;
// Voice v belongs to channel v + 10 and plays on it.
uint8_t OwnerOf(uint8_t voice) { return static_cast<uint8_t>(voice + 10); }

class VoiceAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    GusCard.GusBase = kBase;
    // An owner of 255 is no channel, so all 32 voices start out free.
    for (int v = 0; v < 32; ++v) GusVoices.VoiceOwner[v] = 255;
  }
  // Sets both directions of the link, voice to channel and channel to voice, so they agree as a
  // steal expects. Volumes go straight into the fake's registers and cause no port access.
  void OwnAllPlayerVoices(uint16_t volume) {
    for (uint8_t v = 0; v < kPlayerVoices; ++v) {
      GusVoices.VoiceOwner[v] = OwnerOf(v);
      Player.Channels[OwnerOf(v)].Voice = v;
      card.VoiceReg(v, 0x09) = volume;
    }
  }
  // pc must be declared before card, because members are built in this order and the fake is
  // constructed with pc.
  machine::Machine pc;
  test::FakeGf1 card{pc, kBase};
};

TEST_F(VoiceAllocatorTest, FirstFreeVoiceIsHandedOutUntouched) {
  struct Case {
    std::vector<uint8_t> free_voices;  // VoiceOwner values of 32 or more
    std::vector<uint8_t> owner_values;
    uint8_t expected;
  };
  // The lowest free voice wins, so 5 comes before 9. Owners 32 and 200 show that a value of 32 or
  // more counts as free, not just 255.
  const Case cases[] = {
      {{0, 5}, {255, 255}, 0},
      {{5, 9}, {255, 255}, 5},
      {{3}, {32}, 3},
      {{17}, {200}, 17},
  };
  for (const Case& c : cases) {
    OwnAllPlayerVoices(0x4000);
    for (size_t i = 0; i < c.free_voices.size(); ++i) GusVoices.VoiceOwner[c.free_voices[i]] = c.owner_values[i];
    const GusVoiceState before = GusVoices;
    test::PortRecorder rec(pc);
    EXPECT_EQ(AllocateVoice(), c.expected);
    // The free voice keeps its old owner value, 200 for instance, since AllocateVoice doesn't
    // claim it.
    EXPECT_EQ(GusVoices.VoiceOwner, before.VoiceOwner);
    EXPECT_EQ(GusVoices.VoiceFading, before.VoiceFading);
    EXPECT_TRUE(rec.accesses.empty()) << "a free voice needs no volume read";
  }
}

TEST_F(VoiceAllocatorTest, AllOwnedStealsTheQuietestFadingThenTheQuietestVoice) {
  struct Volume {
    uint8_t voice;
    uint16_t volume;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> fading;
    std::vector<Volume> volumes;  // the rest read 0x8000
    uint8_t expected;
  };
  // Any fading voice below 0xFFFF beats a quieter one that isn't fading, and ties go to the lower
  // number: 4 wins over 9, although voice 1 is quieter than both. When the one fading voice reads
  // 0xFFFF, the search moves on to all voices, where 7 ties with 11 and wins.
  const std::vector<Case> cases = {
      {"fading beats quieter", {4, 9}, {{4, 0x5000}, {9, 0x5000}, {1, 0x1000}}, 4},
      {"strictly quieter later", {3, 12}, {{3, 0x6000}, {12, 0x4000}}, 12},
      {"0xFFFF never picked", {2}, {{2, 0xFFFF}, {7, 0x2000}, {11, 0x2000}}, 7},
      {"none fading", {}, {{15, 0x1000}, {16, 0x1000}}, 15},
      {"all equal, none fading", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the state must be reset by hand: the first case leaves voice
    // 9 marked as fading.
    SetUp();
    OwnAllPlayerVoices(0x8000);
    for (uint8_t v : c.fading) GusVoices.VoiceFading[v] = 1;
    for (const Volume& vol : c.volumes) card.VoiceReg(vol.voice, 0x09) = vol.volume;
    // Cleared beforehand, so that the 2 found after the call must come from the steal.
    card.VoiceReg(c.expected, 0x0D) = 0;

    const uint8_t v = AllocateVoice();
    ASSERT_EQ(v, c.expected);
    EXPECT_EQ(GusVoices.VoiceFading[v], 0);
    EXPECT_EQ(GusVoices.VoiceOwner[v], 255);
    EXPECT_EQ(Player.Channels[OwnerOf(v)].Voice, kNoVoice);
    EXPECT_EQ(card.VoiceReg(v, 0x09), 0) << "silenced at once";
    EXPECT_EQ(card.VoiceReg(v, 0x0D), 2) << "its ramp stopped";
    for (uint8_t other = 0; other < kPlayerVoices; ++other) {
      if (other == v) continue;
      EXPECT_EQ(GusVoices.VoiceOwner[other], OwnerOf(other));
      EXPECT_EQ(Player.Channels[OwnerOf(other)].Voice, other);
    }
  }
}

TEST_F(VoiceAllocatorTest, StealLeavesAChannelThatMovedOnAlone) {
  OwnAllPlayerVoices(0x8000);
  card.VoiceReg(6, 0x09) = 0x3000;
  // Voice 6 still names channel 16 as its owner, but that channel now plays voice 9. The steal may
  // clear a channel's Voice only if it still points at the stolen voice; otherwise channel 16
  // would lose voice 9.
  Player.Channels[OwnerOf(6)].Voice = 9;  // its channel plays elsewhere now
  EXPECT_EQ(AllocateVoice(), 6);
  EXPECT_EQ(Player.Channels[OwnerOf(6)].Voice, 9);
  EXPECT_EQ(GusVoices.VoiceOwner[6], 255);
}

TEST_F(VoiceAllocatorTest, NothingToHaveWhenEveryVoiceReadsFFFF) {
  // The fake stays at 0x220, so its zero volumes are out of reach and reads at 0x260 find no card.
  GusCard.GusBase = 0x260;  // an empty bus reads 0xFFFF
  OwnAllPlayerVoices(0);
  GusVoices.VoiceFading[5] = 1;
  const GusVoiceState before = GusVoices;
  test::PortRecorder rec(pc);
  EXPECT_EQ(AllocateVoice(), kNoVoice);
  EXPECT_EQ(GusVoices.VoiceOwner, before.VoiceOwner);
  EXPECT_EQ(GusVoices.VoiceFading, before.VoiceFading);
  for (const test::PortAccess& a : rec.accesses) EXPECT_NE(a.port, 0x260 + 0x105) << "no write, only reads";
  // One read for the fading voice, then one for each of the 18.
  int volume_reads = 0;
  // Counts just the 16-bit data reads at 0x364; the voice and register selects before them are
  // writes.
  for (const test::PortAccess& a : rec.accesses) volume_reads += !a.write && a.port == 0x260 + 0x104;
  EXPECT_EQ(volume_reads, 19);
}

// Fading voices 6 and 11 can't be told apart by volume without a card, so the lower number wins.
// The owner and channel links are still updated, though no port is touched.
TEST_F(VoiceAllocatorTest, WithoutACardTheTablesStillDecide) {
  GusCard.GusBase = 0;
  OwnAllPlayerVoices(0);
  GusVoices.VoiceFading[11] = 1;
  GusVoices.VoiceFading[6] = 1;
  test::PortRecorder rec(pc);
  EXPECT_EQ(AllocateVoice(), 6);
  EXPECT_EQ(Player.Channels[OwnerOf(6)].Voice, kNoVoice);
  EXPECT_EQ(GusVoices.VoiceOwner[6], 255);
  EXPECT_TRUE(rec.accesses.empty());
}

}  // namespace
