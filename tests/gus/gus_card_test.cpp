// Card detection, reset, active voices and sample memory, port by port.
#include <gtest/gtest.h>

#include <array>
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

// The probe of one base as GusProbe makes it; `answer` is what address 0
// reads back.
Gf1Sequence ProbeSequence(uint16_t base, uint8_t answer) {
  Gf1Sequence s(base);
  // Register 0x4C goes to 0 and, after 14 settle reads, to 1 before sample memory is tried.
  s.W8(0x4C, 0).Delay(2).W8(0x4C, 1);
  // A memory address is split between register 0x43 (low 16 bits) and 0x44 (the bits above), and
  // the byte then passes through offset 0x107. The 0x55 goes to address 0x100, so the final read
  // of address 0 must still find the 0xAA written first.
  s.W16(0x43, 0x0000).W8(0x44, 0).Out(0x107, 0xAA);
  s.W16(0x43, 0x0100).W8(0x44, 0).Out(0x107, 0x55);
  s.W16(0x43, 0x0000).W8(0x44, 0).In(0x107, answer);
  return s;
}

// `highest` is the last voice number, not a count: 13 clears voices 0 to 13, fourteen in all, and
// -1 clears none because the loop body never runs.
Gf1Sequence ActiveVoicesSequence(uint16_t base, int highest, uint8_t reg_value) {
  Gf1Sequence s(base);
  s.W8(0x0E, reg_value);
  for (int v = 0; v <= highest; ++v) {
    s.Voice(static_cast<uint8_t>(v)).W8(0x00, 2).W8(0x0D, 2).W16(0x0A, 0).W16(0x0B, 0).W16(0x09, 0);
  }
  return s;
}

// The card a port belongs to: base+0x000..0x00F and base+0x100..0x10F.
uint16_t CardBaseOf(uint16_t port) { return static_cast<uint16_t>(0x200 | (port & 0x0F0)); }

class GusCardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  // No card of the machine's own: each test attaches the fakes it needs.
  machine::Machine pc{machine::DefaultMachineProfile(), 0};
};

// Nothing answers at 0x200 and 0x210, so their probes read 0xFF; the fake at 0x220 returns the
// 0xAA and ends the search.
TEST_F(GusCardTest, DetectStopsAtTheFirstCardThatAnswers) {
  test::FakeGf1 card(pc, 0x220);
  test::PortRecorder rec(pc);
  EXPECT_TRUE(GusDetect());
  EXPECT_EQ(GusCard.GusBase, 0x220);
  Gf1Sequence expected = ProbeSequence(0x200, 0xFF);
  expected.Append(ProbeSequence(0x210, 0xFF)).Append(ProbeSequence(0x220, 0xAA));
  EXPECT_GF1_SEQUENCE(rec.accesses, expected);
  // Register ports lie 0x100 above the base, so the port is folded back first: 0x323 gives 0x200 |
  // 0x020 = 0x220.
  for (const test::PortAccess& a : rec.accesses) EXPECT_LE(CardBaseOf(a.port), 0x220) << test::Describe(a);
  EXPECT_EQ(card.dram[0], 0xAA);
  EXPECT_EQ(card.dram[0x100], 0x55);
}

TEST_F(GusCardTest, WithoutACardEveryBaseIsProbedAndNothingElseTouchesAPort) {
  test::PortRecorder rec(pc);
  EXPECT_FALSE(GusDetect());
  EXPECT_EQ(GusCard.GusBase, 0);
  Gf1Sequence expected(0x200);
  // Eight bases are tried in rising order, 0x200 to 0x270 in steps of 0x10.
  for (uint16_t base = 0x200; base <= 0x270; base = static_cast<uint16_t>(base + 0x10)) {
    expected.Append(ProbeSequence(base, 0xFF));
  }
  EXPECT_GF1_SEQUENCE(rec.accesses, expected);

  // Drops the probe traffic, so the final check covers just the calls below, made with GusBase
  // left at 0 by the failed detection.
  rec.Clear();
  const std::array<uint8_t, 4> bytes = {1, 2, 3, 4};
  GusInit();
  GusPoke(0x1234, 0x56);
  GusUpload(bytes.data(), 0x1FFFE, 4, 128);
  SetActiveVoices(17);
  GusDelay();
  EXPECT_EQ(GusPeek(0), 0);
  EXPECT_TRUE(rec.accesses.empty());
}

// Setting GusBase directly skips detection, so no probe enters the recording. Address 0xABCDE
// splits into 0xBCDE for register 0x43 and 0x0A for 0x44.
TEST_F(GusCardTest, PeekAndPokeSetBothAddressRegisters) {
  test::FakeGf1 card(pc, 0x240);
  GusCard.GusBase = 0x240;
  test::PortRecorder rec(pc);
  GusPoke(0xABCDE, 0x5A);
  EXPECT_EQ(card.dram[0xABCDE], 0x5A);
  EXPECT_EQ(GusPeek(0xABCDE), 0x5A);
  Gf1Sequence expected(0x240);
  expected.W16(0x43, 0xBCDE).W8(0x44, 0x0A).Out(0x107, 0x5A);
  expected.W16(0x43, 0xBCDE).W8(0x44, 0x0A).In(0x107, 0x5A);
  EXPECT_GF1_SEQUENCE(rec.accesses, expected);
}

TEST_F(GusCardTest, UploadRewritesTheHighByteAtEach64KPage) {
  test::FakeGf1 card(pc, 0x220);
  GusCard.GusBase = 0x220;
  std::array<uint8_t, 16> source{};
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(0x90 + i);
  test::PortRecorder rec(pc);
  // Sixteen bytes from 0x1FFF8 put eight below the 64K boundary at 0x20000 and eight above it.
  GusUpload(source.data(), 0x1FFF8, 16, 128);

  Gf1Sequence expected(0x220);
  // The high byte is written once, then register 0x43 stays selected, so each byte costs just an
  // address word and a data write.
  expected.W8(0x44, 1).Select(0x43);
  for (int i = 0; i < 8; ++i) expected.Word(static_cast<uint16_t>(0xFFF8 + i)).Out(0x107, static_cast<uint8_t>(0x10 + i));
  // At the boundary the low word 0 goes out while 0x43 is still selected. Writing the high byte
  // selects 0x44, so 0x43 has to be selected again or the next address word would land in the
  // wrong register. The data is 0x98 - 128 = 0x18.
  expected.Word(0).W8(0x44, 2).Select(0x43).Out(0x107, 0x18);
  for (int i = 1; i < 8; ++i) expected.Word(static_cast<uint16_t>(i)).Out(0x107, static_cast<uint8_t>(0x18 + i));
  EXPECT_GF1_SEQUENCE(rec.accesses, expected);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(card.dram[0x1FFF8 + i], 0x10 + i) << i;
}

TEST_F(GusCardTest, UploadSubtractsTheBiasModulo256) {
  test::FakeGf1 card(pc, 0x220);
  GusCard.GusBase = 0x220;
  struct Case {
    uint8_t bias;
    std::array<uint8_t, 4> in, out;
  };
  // The subtraction wraps within a byte: 0x00 - 128 gives 0x80, 0x7F - 128 gives 0xFF, and 0x00 -
  // 1 gives 0xFF. A bias of 0 stores the bytes unchanged.
  const Case cases[] = {
      {128, {0x00, 0x80, 0xFF, 0x7F}, {0x80, 0x00, 0x7F, 0xFF}},
      {0, {0x00, 0x80, 0xFF, 0x7F}, {0x00, 0x80, 0xFF, 0x7F}},
      {1, {0x00, 0x80, 0xFF, 0x01}, {0xFF, 0x7F, 0xFE, 0x00}},
  };
  for (const Case& c : cases) {
    GusUpload(c.in.data(), 0x500, 4, c.bias);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(card.dram[0x500 + i], c.out[i]) << int{c.bias} << " " << i;
  }
}

// A card is present here, so the silence comes from the zero count: not even the address registers
// are written.
TEST_F(GusCardTest, UploadOfNothingTouchesNoPort) {
  test::FakeGf1 card(pc, 0x220);
  GusCard.GusBase = 0x220;
  test::PortRecorder rec(pc);
  const uint8_t byte = 1;
  GusUpload(&byte, 0x100, 0, 128);
  EXPECT_TRUE(rec.accesses.empty());
}

TEST_F(GusCardTest, SetActiveVoicesWritesTheCountAndClearsThoseVoices) {
  GusCard.GusBase = 0x260;
  struct Case {
    int16_t highest;
    uint8_t reg_value;
  };
  // The register value is 0xC0 combined with the low byte of the highest voice: 13 gives 0xCD, 17
  // (0x11) gives 0xD1, and -1 gives 0xFF with no voice cleared.
  for (const Case c : {Case{13, 0xCD}, Case{17, 0xD1}, Case{-1, 0xFF}}) {
    test::PortRecorder rec(pc);
    SetActiveVoices(c.highest);
    EXPECT_GF1_SEQUENCE(rec.accesses, ActiveVoicesSequence(0x260, c.highest, c.reg_value));
  }
}

TEST_F(GusCardTest, InitResetsConfiguresAndEnablesTheOutput) {
  GusCard.GusBase = 0x220;
  test::PortRecorder rec(pc);
  // Starts with interrupts off, so that the last check proves GusInit itself turned them on.
  DisableInterrupts();
  GusInit();
  Gf1Sequence expected(0x220);
  // All 32 voices are silenced before the reset, not just the fourteen that are made active
  // afterwards.
  for (uint8_t v = 0; v < 32; ++v) expected.Voice(v).W8(0x0D, 2).W16(0x09, 0);
  expected.W8(0x4C, 0).Delay(10).W8(0x4C, 1).Delay(10);
  expected.W8(0x41, 0).W8(0x41, 0).W8(0x45, 0).W8(0x49, 0);
  expected.Append(ActiveVoicesSequence(0x220, 13, 0xCD));
  expected.In(0x006).W8(0x4C, 7).Delay(1);
  expected.Out(0x00F, 5).Out(0x000, 0x0B).Out(0x00B, 0).Out(0x00F, 0).Out(0x000, 0x09);
  EXPECT_GF1_SEQUENCE(rec.accesses, expected);
  // The per-voice silencing ends each voice with interrupts enabled.
  EXPECT_TRUE(InterruptsEnabled());
}

}  // namespace
