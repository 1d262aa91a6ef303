// The GF1 card's ports and global registers: DRAM, reset, probing, the
// output rate of the active-voice count, the output enables, and writes
// landing on the exact output frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/machine.h"
#include "support/gf1_ports.h"

namespace {

using machine::Gf1Card;
using machine::Machine;

// The detection sequence a driver uses: reset, run, two pokes, one peek.
uint8_t Probe(Machine& pc, uint16_t base) {
  test::Gf1Ports gus(pc, base);
  gus.Write8(0x4C, 0);
  gus.Write8(0x4C, 1);
  gus.Poke(0, 0xAA);
  // The second poke leaves 0x55 as the last byte written. A peek that merely echoed the bus could
  // then not pass for the 0xAA stored at address 0.
  gus.Poke(0x100, 0x55);
  return gus.Peek(0);
}

TEST(Gf1Card, DramWritesReadBackAcrossTheWholeMegabyteAndSurviveReset) {
  Machine pc;
  test::Gf1Ports gus(pc);
  const uint32_t addresses[] = {0, 1, 0xFFFF, 0x10000, 0x12345, 0xFFFFF};
  for (uint32_t a : addresses) gus.Poke(a, static_cast<uint8_t>(a * 7 + 3));
  // The reset stands between the pokes and the peeks, so the values read back have lived through
  // it.
  gus.Write8(0x4C, 0);
  gus.Write8(0x4C, 1);
  for (uint32_t a : addresses) EXPECT_EQ(gus.Peek(a), static_cast<uint8_t>(a * 7 + 3)) << std::hex << a;
  // The card decodes 20 address bits: bits 20-23 of register 0x44 are ignored.
  gus.Poke(0x0F0005, 0x11);
  // With the upper bits dropped, 0xF00005 becomes 0x000005, while 0x0F0005 fits in 20 bits and
  // keeps its own byte.
  gus.Poke(0xF00005, 0x22);
  EXPECT_EQ(gus.Peek(0x000005), 0x22);
  EXPECT_EQ(gus.Peek(0x0F0005), 0x11);
}

TEST(Gf1Card, ProbeFindsTheCardAtItsBaseAndAnEmptyBusElsewhere) {
  Machine pc;  // card at 0x220
  EXPECT_EQ(Probe(pc, 0x220), 0xAA);
  EXPECT_EQ(Probe(pc, 0x210), 0xFF);
  Machine other(machine::DefaultMachineProfile(), 0x260);
  EXPECT_EQ(Probe(other, 0x220), 0xFF);
  EXPECT_EQ(Probe(other, 0x260), 0xAA);
  // Base 0 builds a machine without the card, and gf1() is then null.
  Machine none(machine::DefaultMachineProfile(), 0);
  EXPECT_EQ(none.gf1(), nullptr);
  EXPECT_EQ(Probe(none, 0x220), 0xFF);
  for (const int off : {0x000, 0x006, 0x100, 0x102, 0x103, 0x104, 0x105, 0x107})
    EXPECT_EQ(none.In8(static_cast<uint16_t>(0x220 + off)), 0xFF) << std::hex << off;
}

TEST(Gf1Card, ResetRegisterHoldsTheEnablesClearUntilTheChipRuns) {
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Write8(0x4C, 0);
  // Bit 0 lets the chip run. The enables need a second write once it is running, which is why a
  // driver must write this register twice after a reset.
  gus.Write8(0x4C, 7);  // straight from reset: only the run bit takes
  EXPECT_EQ(gus.Read8(0x4C), 1);
  gus.Write8(0x4C, 7);
  EXPECT_EQ(gus.Read8(0x4C), 7);
  gus.Write8(0x4C, 6);  // back into reset
  EXPECT_EQ(gus.Read8(0x4C), 0);
}

TEST(Gf1Card, ResetStopsEveryVoiceCentresPanAndGoesBackTo14Voices) {
  Machine pc;
  test::Gf1Ports gus(pc);
  // The 20 voices, the pan of 0 and the volume of 0xC000 all differ from the reset values checked
  // below, so a reset that did nothing would fail.
  gus.Init(20);
  gus.Start(3, 0x08, 100, 100, 200);
  gus.Write8(0x0C, 0);
  gus.Write16(0x09, 0xC000);
  gus.Write8(0x4C, 0);
  gus.Write8(0x4C, 1);
  gus.Voice(3);
  // A register is read at its write number plus 0x80. The mask keeps the two stop bits, and 1
  // means stopped.
  EXPECT_EQ(gus.Read8(0x80) & 3, 1);
  EXPECT_EQ(gus.Read8(0x8D) & 3, 1);
  EXPECT_EQ(gus.Read16(0x89), 0);
  EXPECT_EQ(gus.Read8(0x8C), 7);
  // The low five bits hold the voice count less one: 0xED & 0x1F is 13, for 14 voices.
  EXPECT_EQ(gus.Read8(0x8E), 0xED);
  EXPECT_EQ(pc.gf1()->active_voices(), 14);
}

TEST(Gf1Card, SelectAndDataPortsReadBackTheLastByteOnTheBus) {
  Machine pc;
  test::Gf1Ports gus(pc);
  pc.Out8(0x322, 5);
  EXPECT_EQ(pc.In8(0x322), 5);
  pc.Out8(0x323, 0x0C);
  // The voice select port returns the byte just written to the register select port, because both
  // read back one shared value.
  EXPECT_EQ(pc.In8(0x322), 0x0C);
  gus.Voice(5);
  gus.Write8(0x0C, 9);
  // This read is needed for its effect: the pan value 9 passes over the bus and is what the
  // register select port then returns.
  gus.Read8(0x8C);
  EXPECT_EQ(pc.In8(0x323), 9);
  EXPECT_EQ(pc.In8(0x320), 0x02) << "MIDI status: transmit empty";
}

TEST(Gf1Card, VoiceRegistersReadBackWhatWasWritten) {
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Voice(31);
  gus.Write16(0x01, 0x1235);
  // An address is split over two registers. The high one takes the address shifted right by 7, so
  // 0x12345 gives 0x0246. The low one takes the remaining 7 bits shifted left by 9, here 0x45 to
  // 0x8A00, with the fraction below them.
  gus.Address(0x02, 0x12345, 0x1FF);
  gus.Address(0x04, 0xFEDCB, 0x1FF);
  gus.Address(0x0A, 0x54321, 0x1FF);
  gus.Write8(0x06, 0x9F);
  gus.Write8(0x07, 0x10);
  gus.Write8(0x08, 0xCE);
  gus.Write16(0x09, 0xABCD);
  EXPECT_EQ(gus.Read16(0x81), 0x1234) << "bit 0 of the frequency is unused";
  EXPECT_EQ(gus.Read16(0x82), 0x0246);
  EXPECT_EQ(gus.Read16(0x83), 0x8A00 | 0x1E0) << "start keeps fraction bits 8-5";
  EXPECT_EQ(gus.Read16(0x84), 0x1FDB);
  EXPECT_EQ(gus.Read16(0x85), 0x9600 | 0x1E0);
  EXPECT_EQ(gus.Read16(0x8A), 0x0A86);
  EXPECT_EQ(gus.Read16(0x8B), 0x4200 | 0x1FF) << "current keeps all 9 fraction bits";
  EXPECT_EQ(gus.Read8(0x86), 0x9F);
  EXPECT_EQ(gus.Read8(0x87), 0x10);
  EXPECT_EQ(gus.Read8(0x88), 0xCE);
  EXPECT_EQ(gus.Read16(0x89), 0xABC0) << "the low 4 bits of the volume read 0";
  gus.Voice(30);
  EXPECT_EQ(gus.Read16(0x81), 0) << "each voice has its own registers";
}

// The written and the active count differ below 14, the fewest voices the chip runs. The rate is
// 44100 * 14 / active, so 18 voices give 34300.
struct RateCase {
  int written_voices;
  int active_voices;
  double rate;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of RateCase.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.written_voices << " voices written"; }

class Gf1OutputRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(Gf1OutputRate, FramesPerSecondFollowTheActiveVoiceCountWithoutDrift) {
  const RateCase c = GetParam();
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Write8(0x0E, static_cast<uint8_t>(0xC0 | (c.written_voices - 1)));
  EXPECT_EQ(pc.gf1()->active_voices(), c.active_voices);
  EXPECT_DOUBLE_EQ(Gf1Card::OutputRate(pc.gf1()->active_voices()), c.rate);
  const uint64_t before = pc.gf1()->frames_rendered();
  const machine::Time start = pc.now();
  // Over 200 seconds at 44100 Hz there are 8820000 frames, so with one frame of tolerance even a
  // tiny rounding error per frame adds up to a failure.
  const double seconds = 200.0;
  pc.BusyWaitUntil(start + machine::SecondsToUnits(seconds));
  // Frames are rendered on demand, so the count has to be brought up to the present time before it
  // is read.
  pc.gf1()->RenderToNow();
  const double frames = static_cast<double>(pc.gf1()->frames_rendered() - before);
  EXPECT_NEAR(frames, c.rate * machine::UnitsToSeconds(pc.now() - start), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Counts, Gf1OutputRate,
                         ::testing::Values(RateCase{14, 14, 44100.0}, RateCase{18, 18, 34300.0},
                                           RateCase{16, 16, 38587.5}, RateCase{32, 32, 19293.75},
                                           RateCase{1, 14, 44100.0}, RateCase{13, 14, 44100.0}),
                         [](const auto& p) {
                           // Names come from the written count because it is unique, while three
                           // cases share 14 active voices. GoogleTest accepts only letters, digits
                           // and underscores here.
                           return std::to_string(p.param.written_voices) + "_voices_written";
                         });

// A looped constant sample on voice 0: what reaches the output depends on the
// reset register's DAC enable and on the mix control's line-out bit.
TEST(Gf1Card, OutputIsSilentWithoutTheDacEnableOrWithLineOutOff) {
  struct Case {
    uint8_t reset;
    uint8_t mix;
    bool audible;
  };
  // Reset value 5 lacks bit 1, the DAC enable, and mix values 0x0B and 0x02 have bit 1 set, which
  // turns line out off. Reset value 3 shows that bit 2 has no part in the sound.
  for (const Case c : {Case{7, 0x09, true}, Case{3, 0x09, true}, Case{5, 0x09, false}, Case{7, 0x0B, false},
                       Case{7, 0x02, false}, Case{7, 0x01, true}}) {
    Machine pc;
    test::Gf1Ports gus(pc);
    gus.Init(14);
    gus.Upload(1000, std::vector<int8_t>(16, 40));
    gus.Start(0, 0x08, 1000, 1000, 1016);
    gus.Write8(0x4C, c.reset);
    pc.Out8(0x220, c.mix);
    // This comes after both register writes, so that the samples checked below belong to the
    // settings of the case.
    gus.Take();
    const std::vector<int16_t> out = gus.Run(0.01);
    ASSERT_FALSE(out.empty());
    const bool any = std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    EXPECT_EQ(any, c.audible) << "reset " << int(c.reset) << " mix " << int(c.mix);
    if (c.audible) {
      EXPECT_EQ(out[0], 40 * 256);
    }
  }
}

TEST(Gf1Card, AVolumeWriteLandsOnTheOutputFrameOfItsTime) {
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Init(18);
  gus.Upload(2000, std::vector<int8_t>(32, 50));
  gus.Start(0, 0x08, 2000, 2000, 2032, 1024, 0, 0);
  gus.Take();
  const uint64_t first = pc.gf1()->frames_rendered();
  pc.gf1()->SetCapture(true);
  // At 34300 Hz, 1234 microseconds are about 42 frames, which puts the write well inside the
  // captured output.
  pc.BusyWaitUntil(pc.now() + machine::MicrosecondsToUnits(1234));
  gus.Voice(0);
  pc.Out8(0x323, 0x09);
  pc.Out16(0x324, 0xFFF0);
  // The write first renders all frames due by its time with the old volume, so this count is also
  // the index of the first frame with the new one.
  const uint64_t at_write = pc.gf1()->frames_rendered() - first;
  const std::vector<int16_t> out = gus.Run(0.001);
  ASSERT_GT(out.size(), 2 * at_write + 2);
  EXPECT_GT(at_write, 40u);
  // Output holds two samples a frame, so these indexes are the left samples of the last silent
  // frame and of the first loud one, 50 * 256 = 12800.
  EXPECT_EQ(out[2 * (at_write - 1)], 0);
  EXPECT_EQ(out[2 * at_write], 50 * 256);
}

TEST(Gf1Card, CountsVoiceStartsAndThePeakOfVoicesRunningAtOnce) {
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Init(18);
  gus.Upload(100, std::vector<int8_t>(64, 1));
  for (int v = 0; v < 5; ++v) gus.Start(v, 0x08, 100, 100, 164);
  gus.Voice(0);
  gus.Write8(0x00, 0x08);  // rewriting a running voice is no new start
  // Stopping voice 0 makes the next write a sixth start, but no more than five voices ever run
  // together.
  gus.Write8(0x00, 0x02);
  gus.Write8(0x00, 0x08);
  const machine::Gf1Stats& s = pc.gf1()->stats();
  EXPECT_EQ(s.voices_started, 6u);
  EXPECT_EQ(s.peak_active_voices, 5);
}

}  // namespace

namespace {

TEST(Gf1Card, EndsWithTheirIrqEnabledShowInTheStatusUntilTheSourceIsRead) {
  Machine pc;
  test::Gf1Ports gus(pc);
  gus.Init(14);
  EXPECT_EQ(pc.In8(0x226), 0);
  gus.Start(2, 0x20, 100, 100, 110);  // one-shot with its IRQ enabled
  gus.Run(0.001);
  EXPECT_EQ(pc.In8(0x226), 0x20) << "wave IRQ";
  gus.Voice(3);
  // The top byte of the volume, 0x80, lies between the ramp bounds 0x10 and 0x90, so the ramp has
  // a short climb to its end. Voice 3 plays no sample; its ramp runs on its own.
  gus.Write16(0x09, 0x8000);
  gus.Write8(0x06, 63);
  gus.Write8(0x07, 0x10);
  gus.Write8(0x08, 0x90);
  gus.Write8(0x0D, 0x20);  // ramp up with its IRQ enabled
  gus.Run(0.001);
  EXPECT_EQ(pc.In8(0x226), 0x60) << "wave and ramp IRQs";
  // Each read reports one voice in the low five bits and acknowledges it. A clear bit 7 means a
  // wave IRQ and a clear bit 6 a ramp IRQ, so 0x62 is voice 2's wave and 0xA3 voice 3's ramp. 0xE0
  // means nothing is left, and only then does the status port return to 0.
  EXPECT_EQ(gus.Read8(0x8F), 0x20 | 0x40 | 2) << "voice 2's wave IRQ, active low";
  EXPECT_EQ(gus.Read8(0x8F), 0x20 | 0x80 | 3) << "then voice 3's ramp IRQ";
  EXPECT_EQ(gus.Read8(0x8F), 0xE0);
  EXPECT_EQ(pc.In8(0x226), 0);
}

}  // namespace
