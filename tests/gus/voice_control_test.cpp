// Voice control: exact register sequences, voice limits, the interrupt flag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "gf1_sequence.h"
#include "gus/gus_card.h"
#include "gus/gus_voices.h"
#include "platform/interrupts.h"
#include "support/fake_gf1.h"
#include "support/port_recorder.h"

namespace {

using test::Gf1Sequence;
// Drives the voice functions against a fake card and checks the exact port traffic, the voice
// numbers they accept and the state of the interrupt flag. The driver's GusBase and the fake share
// this base, so values a test places in the fake's registers are what the driver reads back. Most
// tests loop over a table of named lambdas, with a new recorder or flag watcher for each entry, so
// that one case's traffic can't leak into the next.
constexpr uint16_t kControlBase = 0x240;

class VoiceControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    GusCard.GusBase = kControlBase;
  }
  machine::Machine pc;
  test::FakeGf1 card{pc, kControlBase};
};

// RampVolume puts its first level into the high byte of register 0x09, 200 becoming 0xC800.
// Register 0x08 takes the larger level and 0x07 the smaller whatever the direction, and 0x0D gets
// 0x40 for a downward or level ramp, 0 for an upward one. FadeVoice writes no volume, so it starts
// from the present one. The control value is written twice with a settle delay between.
TEST_F(VoiceControlTest, ShortOperationsWriteTheirRegisterSequence) {
  struct Case {
    std::string name;
    std::function<void()> run;
    Gf1Sequence expected;
  };
  // StartVoice shifts a 20-bit address left by 9 and splits it over two registers: 0x12345 becomes
  // 0x02468A00, written as 0x0246 and 0x8A00. The end address 0x123456 first loses its top bits,
  // leaving 0x23456, and so gives 0x0468 and 0xAC00. The current address and the mode are written
  // again after the delay.
  const std::vector<Case> cases = {
      {"frequency", [] { SetVoiceFrequency(5, 0x1234); }, Gf1Sequence(kControlBase).Voice(5).W16(0x01, 0x1234)},
      {"pan", [] { SetVoicePan(3, 15); }, Gf1Sequence(kControlBase).Voice(3).W8(0x0C, 15)},
      {"volume", [] { SetVoiceVolume(31, 0x8000); }, Gf1Sequence(kControlBase).Voice(31).W8(0x0D, 2).W16(0x09, 0x8000)},
      {"get volume", [] { GetVoiceVolume(7); }, Gf1Sequence(kControlBase).Voice(7).R16(0x09)},
      {"stopped", [] { VoiceStopped(2); }, Gf1Sequence(kControlBase).Voice(2).R8(0x00)},
      // Mode 9 runs as 8: bit 0 is cleared. Address bits above 19 are dropped.
      {"start",
       [] { StartVoice(4, 9, 0x12345, 0x10000, 0x123456); },
       Gf1Sequence(kControlBase)
           .Voice(4)
           .W8(0x00, 2)
           .W16(0x0A, 0x0246).W16(0x0B, 0x8A00)
           .W16(0x02, 0x0200).W16(0x03, 0x0000)
           .W16(0x04, 0x0468).W16(0x05, 0xAC00)
           .W8(0x00, 8)
           .Delay()
           .W16(0x0A, 0x0246).W16(0x0B, 0x8A00)
           .W8(0x00, 8)},
      {"ramp up",
       [] { RampVolume(6, 16, 206, 31); },
       Gf1Sequence(kControlBase).Voice(6).W8(0x0D, 2).W16(0x09, 0x1000).W8(0x06, 31)
           .W8(0x08, 206).W8(0x07, 16).W8(0x0D, 0).Delay().W8(0x0D, 0)},
      {"ramp down",
       [] { RampVolume(6, 200, 16, 31); },
       Gf1Sequence(kControlBase).Voice(6).W8(0x0D, 2).W16(0x09, 0xC800).W8(0x06, 31)
           .W8(0x08, 200).W8(0x07, 16).W8(0x0D, 0x40).Delay().W8(0x0D, 0x40)},
      {"ramp level",
       [] { RampVolume(1, 50, 50, 3); },
       Gf1Sequence(kControlBase).Voice(1).W8(0x0D, 2).W16(0x09, 0x3200).W8(0x06, 3)
           .W8(0x08, 50).W8(0x07, 50).W8(0x0D, 0x40).Delay().W8(0x0D, 0x40)},
      {"fade",
       [] { FadeVoice(9, 5); },
       Gf1Sequence(kControlBase).Voice(9).W8(0x0D, 2).W8(0x06, 5).W8(0x08, 0xFF).W8(0x07, 0x10)
           .W8(0x0D, 0x40).Delay().W8(0x0D, 0x40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PortRecorder rec(pc);
    c.run();
    EXPECT_GF1_SEQUENCE(rec.accesses, c.expected);
  }
}

TEST_F(VoiceControlTest, RampVolumeToBranchesOnTheTargetAgainstThePresentLevel) {
  struct Case {
    uint16_t present;
    uint8_t index;  // VolumeTable: 10 -> 0xA2C0, 32 -> 0xBE00, 64 -> 0xCE00
    // Values for registers 0x08, 0x07 and 0x0D in that order. The level registers take just the
    // high byte of a volume, so 0xA2C0 arrives as 0xA2.
    uint8_t end, start, direction;
  };
  // Equal levels go upward here, whereas RampVolume treats them as downward. Index 99 is limited
  // to entry 64, 0xCE00, which is below the present 0xCF00 and therefore ramps down.
  const Case cases[] = {
      {0x9000, 64, 0xCE, 0x00, 0x00},  // louder: up to the target
      {0xFFF0, 32, 0xFF, 0xBE, 0x40},  // quieter: down to the target
      {0xA2C0, 10, 0xA2, 0x00, 0x00},  // equal: the upward branch
      {0xCF00, 99, 0xFF, 0xCE, 0x40},  // past the table: full volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present);
    card.VoiceReg(17, 0x09) = c.present;
    test::PortRecorder rec(pc);
    RampVolumeTo(17, c.index, 12);
    Gf1Sequence expected(kControlBase);
    expected.Voice(17).R16(0x09, c.present);
    // The voice is selected again, because the volume read and the ramp are separate sequences.
    expected.Voice(17).W8(0x0D, 2).W8(0x06, 12).W8(0x08, c.end).W8(0x07, c.start);
    expected.W8(0x0D, c.direction).Delay().W8(0x0D, c.direction);
    EXPECT_GF1_SEQUENCE(rec.accesses, expected);
    EXPECT_EQ(card.VoiceReg(17, 0x09), c.present) << "the current volume is left to the ramp";
  }
}

TEST_F(VoiceControlTest, ReadBackOfVolumeAndStopBit) {
  card.VoiceReg(3, 0x09) = 0x7650;
  EXPECT_EQ(GetVoiceVolume(3), 0x7650);
  // Bit 0 is the stopped state. The value 2 further down sets just bit 1 and must not count as
  // stopped.
  card.VoiceReg(3, 0x00) = 0x01;
  EXPECT_TRUE(VoiceStopped(3));
  card.VoiceReg(3, 0x00) = 0x02;  // stop requested, not yet stopped
  EXPECT_FALSE(VoiceStopped(3));
}

// Each operation at the last voice it accepts, at its limit, and without a card.
TEST_F(VoiceControlTest, VoiceLimitsAndNoCard) {
  struct Case {
    std::string name;
    std::function<void(uint8_t)> run;
    // The first voice number refused: limit - 1 must reach the ports, limit must not. RampVolumeTo
    // stops at 18, the others at 32.
    uint8_t limit;
  };
  const std::vector<Case> cases = {
      {"frequency", [](uint8_t v) { SetVoiceFrequency(v, 100); }, 32},
      {"pan", [](uint8_t v) { SetVoicePan(v, 7); }, 32},
      {"volume", [](uint8_t v) { SetVoiceVolume(v, 0); }, 32},
      {"get volume", [](uint8_t v) { GetVoiceVolume(v); }, 32},
      {"stopped", [](uint8_t v) { VoiceStopped(v); }, 32},
      {"start", [](uint8_t v) { StartVoice(v, 0, 0, 0, 100); }, 32},
      {"ramp", [](uint8_t v) { RampVolume(v, 16, 200, 31); }, 32},
      {"ramp to", [](uint8_t v) { RampVolumeTo(v, 40, 12); }, 18},
      {"fade", [](uint8_t v) { FadeVoice(v, 5); }, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PortRecorder rec(pc);
    // Set in each round, because the previous one ended with the base at 0.
    GusCard.GusBase = kControlBase;
    c.run(static_cast<uint8_t>(c.limit - 1));
    // Shows that the call does produce traffic when accepted; without this, the empty recording
    // below would prove nothing.
    EXPECT_FALSE(rec.accesses.empty());
    rec.Clear();
    // Three refusals share one recording: the limit itself, 255, and voice 0 with no card.
    c.run(c.limit);
    c.run(255);
    GusCard.GusBase = 0;
    c.run(0);
    EXPECT_TRUE(rec.accesses.empty());
  }
  // StartVoice and RampVolume take a 16-bit voice: no wrap to a low voice.
  test::PortRecorder rec(pc);
  GusCard.GusBase = kControlBase;
  // Cut to 8 bits, 0x100 would become voice 0 and 0x103 voice 3, both valid, so the range check
  // has to see the full value.
  StartVoice(0x100, 0, 0, 0, 100);
  RampVolume(0x103, 16, 200, 31);
  EXPECT_TRUE(rec.accesses.empty());
}

TEST_F(VoiceControlTest, NoCardReadsASilentRunningVoice) {
  GusCard.GusBase = 0;
  // The fake holds a volume and a set stop bit, so results of 0 and false can't have come from its
  // registers.
  card.VoiceReg(0, 0x09) = 0x5000;
  card.VoiceReg(0, 0x00) = 0x01;
  EXPECT_EQ(GetVoiceVolume(0), 0);
  EXPECT_FALSE(VoiceStopped(0));
}

// Records the interrupt flag at every port access.
class FlagWatch final : public machine::PortListener {
 public:
  explicit FlagWatch(machine::Machine& m) : machine_(m) { machine_.SetListener(this); }
  // Detaches the listener, so the machine doesn't keep a pointer to a destroyed watcher. The
  // machine must outlive this object.
  ~FlagWatch() override { machine_.SetListener(nullptr); }
  void OnPortWrite(machine::Time, uint16_t, uint16_t, int) override { flags.push_back(machine_.InterruptsEnabled()); }
  void OnPortRead(machine::Time, uint16_t, uint16_t, int) override { flags.push_back(machine_.InterruptsEnabled()); }
  std::vector<bool> flags;

 private:
  machine::Machine& machine_;
};

TEST_F(VoiceControlTest, OnlyTheShortSequencesRunWithInterruptsDisabled) {
  struct Case {
    std::string name;
    std::function<void()> run;
    // True if interrupts must be off at every access of the operation, false if they must stay on
    // throughout.
    bool disables;
  };
  const std::vector<Case> cases = {
      {"frequency", [] { SetVoiceFrequency(1, 100); }, true},
      {"pan", [] { SetVoicePan(1, 7); }, true},
      {"volume", [] { SetVoiceVolume(1, 0); }, true},
      {"get volume", [] { GetVoiceVolume(1); }, true},
      {"start", [] { StartVoice(1, 0, 0, 0, 100); }, true},
      {"stopped", [] { VoiceStopped(1); }, false},
      {"ramp", [] { RampVolume(1, 16, 200, 31); }, false},
      {"fade", [] { FadeVoice(1, 5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlagWatch watch(pc);
    // Gives each case a known starting state, so a disabled flag seen during the run was caused by
    // the operation.
    EnableInterrupts();
    c.run();
    // With no recorded access the loop below would pass without checking anything.
    ASSERT_FALSE(watch.flags.empty());
    for (bool enabled : watch.flags) EXPECT_EQ(enabled, !c.disables);
    EXPECT_TRUE(InterruptsEnabled());
  }
  // A disabling operation ends with interrupts enabled whatever they were.
  DisableInterrupts();
  SetVoicePan(1, 7);
  EXPECT_TRUE(InterruptsEnabled());
  DisableInterrupts();
  // FadeVoice leaves the flag as it found it, so interrupts stay off, unlike after SetVoicePan.
  FadeVoice(1, 5);
  EXPECT_FALSE(InterruptsEnabled());
  // Needed before the next part, which expects the ramp's accesses to run with interrupts enabled.
  EnableInterrupts();

  // RampVolumeTo: only its volume read is guarded.
  FlagWatch watch(pc);
  RampVolumeTo(1, 10, 12);
  // The volume read is three accesses: the voice select, the register select and the 16-bit data
  // read. Everything after them belongs to the ramp.
  const std::vector<bool> read_part(watch.flags.begin(), watch.flags.begin() + 3);
  const std::vector<bool> ramp_part(watch.flags.begin() + 3, watch.flags.end());
  EXPECT_EQ(read_part, std::vector<bool>(3, false));
  EXPECT_EQ(ramp_part, std::vector<bool>(ramp_part.size(), true));
}

}  // namespace
