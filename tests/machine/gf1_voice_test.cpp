// GF1 voices through the card's ports: loops, the stop at the end, play
// direction, 16-bit samples, interpolation, volume ramps, pitch and pan.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "machine/machine.h"
#include "support/gf1_ports.h"
#include "support/signal.h"

namespace {

using machine::Machine;

// Tests upload a short sample, program voice 0 through the ports and compare the captured frames
// with values worked out from the sample. The sequence is Upload(), Start(), Take(), then Run(),
// and frame 0 of that run is expected at the voice's starting address. The ramp tests instead poll
// the volume registers and count rendered frames, with BeginRamp() setting the ramp up. The
// fixture gives each test its own machine, with capture on.
std::vector<int8_t> Ramp(int n, int first) {
  std::vector<int8_t> s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<int8_t>(first + i));
  return s;
}

// Left channel of every frame.
std::vector<int> Left(const std::vector<int16_t>& out) {
  std::vector<int> l;
  for (size_t i = 0; i < out.size(); i += 2) l.push_back(out[i]);
  return l;
}

// Expects output frame k (left, full volume, pan 0) to be `sample(k)` x 256
// for every frame put out.
void ExpectLeft(const std::vector<int16_t>& out, const std::function<int(size_t)>& sample, size_t min_frames) {
  const std::vector<int> l = Left(out);
  // A failed ASSERT ends just this helper; the calling test still goes on to its register checks.
  ASSERT_GE(l.size(), min_frames);
  for (size_t k = 0; k < l.size(); ++k) {
    ASSERT_EQ(l[k], sample(k) * 256) << "frame " << k;
    ASSERT_EQ(out[2 * k + 1], 0) << "pan 0 keeps the right side silent, frame " << k;
  }
}

class Gf1VoiceMixing : public ::testing::Test {
 protected:
  Gf1VoiceMixing() {
    // 18 voices set the frame rate the tests count on: 617400 / 18 = 34300 a second, so Run(0.01)
    // gives about 343 frames.
    gus.Init(18);
    pc.gf1()->SetCapture(true);
  }
  // Declared before gus, which is constructed from it.
  Machine pc;
  test::Gf1Ports gus{pc};
};

TEST_F(Gf1VoiceMixing, ALoopedSamplePlaysItsLoopForAsLongAsItRuns) {
  const std::vector<int8_t> s = Ramp(100, -50);
  gus.Upload(1000, s);
  gus.Start(0, 0x08, 1000, 1000, 1100);
  gus.Take();
  const std::vector<int16_t> out = gus.Run(2.0);
  // The end address is not sounded: 1000 to 1100 is a loop of 100 samples, and frame 100 is back
  // at s[0].
  ExpectLeft(out, [&](size_t k) { return s[k % 100]; }, 68000);
  gus.Voice(0);
  EXPECT_EQ(gus.Read8(0x80) & 1, 0);
  EXPECT_GE(gus.CurrentAddress(), 1000u);
  EXPECT_LT(gus.CurrentAddress(), 1100u);
}

TEST_F(Gf1VoiceMixing, AStepLongerThanOneSampleWrapsByItsOvershoot) {
  const std::vector<int8_t> s = Ramp(10, 1);
  gus.Upload(1000, s);
  gus.Start(0, 0x08, 1000, 1000, 1010, 3 * 1024);
  gus.Take();
  // Offsets run 0, 3, 6, 9 and then 12, which wraps to 2; a wrap that dropped the overshoot would
  // give 0.
  ExpectLeft(gus.Run(0.01), [&](size_t k) { return s[(3 * k) % 10]; }, 300);
}

TEST_F(Gf1VoiceMixing, AOneShotStopsOnItsEndAddressAndSetsBitZero) {
  // Ten samples lie beyond the end address, so running past it would show. The held sample is
  // s[50] = 51.
  const std::vector<int8_t> s = Ramp(60, 1);
  gus.Upload(3000, s);
  gus.Start(0, 0x00, 3000, 3000, 3050);
  gus.Take();
  // 50 frames step through the sample; then the halted voice holds the
  // sample at its end address.
  ExpectLeft(gus.Run(0.01), [&](size_t k) { return s[std::min<size_t>(k, 50)]; }, 300);
  gus.Voice(0);
  EXPECT_EQ(gus.Read8(0x80) & 1, 1);
  EXPECT_EQ(gus.CurrentAddress(), 3050u);
}

TEST_F(Gf1VoiceMixing, BackwardPlayStopsOnTheStartAddress) {
  const std::vector<int8_t> s = Ramp(60, 1);
  gus.Upload(3000, s);
  gus.Start(0, 0x40, 3040, 3010, 3050);
  gus.Take();
  // Frame 0 reads s[40] and frame 29 reads s[11]; from frame 30 the voice holds s[10], at address
  // 3010.
  ExpectLeft(gus.Run(0.01), [&](size_t k) { return s[k < 30 ? 40 - k : 10]; }, 300);
  gus.Voice(0);
  EXPECT_EQ(gus.Read8(0x80) & 0x41, 0x41);
  EXPECT_EQ(gus.CurrentAddress(), 3010u);
}

TEST_F(Gf1VoiceMixing, ABidirectionalLoopTurnsAtBothEnds) {
  // Both end samples sound once a pass, so the end address is heard here: frame 10 gives s[10] and
  // frame 11 gives s[9].
  const std::vector<int8_t> s = Ramp(11, 20);
  gus.Upload(4000, s);
  gus.Start(0, 0x18, 4000, 4000, 4010);
  gus.Take();
  // Up through 0..10, down through 9..1, and again: a period of 20 frames.
  ExpectLeft(gus.Run(0.01), [&](size_t k) { return s[k % 20 <= 10 ? k % 20 : 20 - k % 20]; }, 300);
  gus.Voice(0);
  EXPECT_EQ(gus.Read8(0x80) & 1, 0);
}

TEST_F(Gf1VoiceMixing, SixteenBitSamplesAreReadWithinTheirBank) {
  // Sample address 0x40010 is bank 1, byte 0x40000 + 2 x 0x10.
  const uint32_t byte = 0x40020;
  std::vector<int> values;
  for (int i = 0; i < 9; ++i) {
    const int v = -20000 + 5000 * i;
    values.push_back(v);
    // Low byte first. The ninth value lies at the end address and is not played, hence k % 8
    // below.
    gus.Poke(byte + 2 * i, static_cast<uint8_t>(v & 0xFF));
    gus.Poke(byte + 2 * i + 1, static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  gus.Start(0, 0x0C, 0x40010, 0x40010, 0x40018);
  gus.Take();
  const std::vector<int> l = Left(gus.Run(0.005));
  ASSERT_GT(l.size(), 100u);
  for (size_t k = 0; k < l.size(); ++k) ASSERT_EQ(l[k], values[k % 8]) << k;
}

TEST_F(Gf1VoiceMixing, HalfSampleStepsInterpolateBetweenNeighbours) {
  gus.Upload(5000, {0, 100, 0});
  gus.Start(0, 0x08, 5000, 5000, 5002, 512);
  gus.Take();
  // Offsets run 0, 0.5, 1, 1.5 and then wrap at 2. The last is halfway between 100 and 0.
  const int expected[] = {0, 50, 100, 50};
  ExpectLeft(gus.Run(0.005), [&](size_t k) { return expected[k % 4]; }, 100);
}

// --- ramps ---------------------------------------------------------------------

// Frames from a ramp's start until its volume control reads stopped, polled
// through the ports as a driver would.
uint64_t FramesUntilRampStops(test::Gf1Ports& gus, uint64_t start_frame) {
  for (int i = 0; i < 2000000; ++i) {
    // Each poll takes machine time, which is what moves the ramp on. An exact count needs polls
    // closer together than frames.
    if (gus.Read8(0x8D) & 1) return gus.pc.gf1()->frames_rendered() - start_frame;
  }
  // Zero means the ramp never stopped; no caller expects it, so the comparison fails.
  return 0;
}

// The driver's sequence: ramp stopped, bounds and rate, then the direction
// written twice around a settle delay.
uint64_t BeginRamp(test::Gf1Ports& gus, uint16_t volume, uint8_t rate, uint8_t low, uint8_t high, uint8_t direction) {
  gus.Voice(0);
  gus.Write8(0x0D, 2);
  gus.Write16(0x09, volume);
  gus.Write8(0x06, rate);
  gus.Write8(0x08, high);
  gus.Write8(0x07, low);
  gus.Write8(0x0D, direction);
  // Taken right after the first direction write, because the ramp already runs during the settle
  // reads below.
  const uint64_t start = gus.pc.gf1()->frames_rendered();
  for (int i = 0; i < 7; ++i) gus.pc.In8(gus.Port(0x100));
  gus.Write8(0x0D, direction);
  return start;
}

struct RampCase {
  // The low six bits are the volume increment of a step; the top two choose its spacing: 0 for
  // every frame, 1 for every 8, 2 for every 64.
  uint8_t rate;
  uint64_t frames;  // ceil((3296 - 256) / 31) = 99 steps, 1, 8 or 64 frames apart
};
// GoogleTest finds this by argument lookup, so it stays in the type's namespace. The cast prints a
// number, not a character.
void PrintTo(const RampCase& c, std::ostream* os) { *os << "rate " << int(c.rate); }

class Gf1Ramp : public Gf1VoiceMixing, public ::testing::WithParamInterface<RampCase> {};

TEST_P(Gf1Ramp, AnAttackFromEntryZeroToEntry64StopsAtItsBoundOnTime) {
  const RampCase c = GetParam();
  gus.Upload(100, std::vector<int8_t>(16, 10));
  gus.Start(0, 0x08, 100, 100, 116, 1024, 7, 0);
  // The bound registers take the high byte of the 16-bit volume. After 98 steps the volume is 256
  // + 31 * 98 = 3294; step 99 would pass 3296 and is held to it.
  const uint64_t start = BeginRamp(gus, 4096, c.rate, 4096 >> 8, 52736 >> 8, 0x00);
  EXPECT_EQ(FramesUntilRampStops(gus, start), c.frames);
  EXPECT_EQ(gus.Read16(0x89), 52736);
  gus.Run(0.05);
  EXPECT_EQ(gus.Read16(0x89), 52736) << "a stopped ramp leaves the volume alone";
}

INSTANTIATE_TEST_SUITE_P(Rates, Gf1Ramp,
                         ::testing::Values(RampCase{31, 99}, RampCase{0x40 | 31, 99 * 8}, RampCase{0x80 | 31, 99 * 64}),
                         [](const auto& p) { return "rate_" + std::to_string(p.param.rate); });

TEST_F(Gf1VoiceMixing, TheVolumeClimbsOneIncrementAFrameOnTheWay) {
  const uint64_t start = BeginRamp(gus, 4096, 31, 0x10, 0xCE, 0x00);
  for (int i = 0; i < 20000; ++i) {
    const uint16_t volume = gus.Read16(0x89);
    const uint64_t frames = pc.gf1()->frames_rendered() - start;
    // The register holds the 12-bit volume shifted up by four: after 10 frames it is (256 + 310)
    // << 4 = 9056.
    ASSERT_EQ(volume, std::min<uint64_t>(256 + 31 * frames, 3296) << 4) << frames;
  }
}

TEST_F(Gf1VoiceMixing, AFadeDownAtRate5LeavesTheVoiceAtVolume0x1000) {
  const uint64_t start = BeginRamp(gus, 52736, 5, 0x10, 0xFF, 0x40);
  // 3040 / 5 is exactly 608, so no partial last step needs rounding up.
  EXPECT_EQ(FramesUntilRampStops(gus, start), (3296u - 256u) / 5u);
  EXPECT_EQ(gus.Read16(0x89), 0x1000);
  gus.Run(0.1);
  EXPECT_EQ(gus.Read16(0x89), 0x1000);
  EXPECT_EQ(gus.Read8(0x8D) & 0x41, 0x41);
}

TEST_F(Gf1VoiceMixing, ARampBegunPastItsBoundSnapsToIt) {
  BeginRamp(gus, 0xCE00, 12, 0, 0xCE, 0x00);  // already at the target
  EXPECT_EQ(gus.Read8(0x8D) & 1, 1);
  EXPECT_EQ(gus.Read16(0x89), 0xCE00);
  // The volume lies below the low bound, so the snap raises it from 0 to 0x1000 although the ramp
  // runs down.
  BeginRamp(gus, 0, 5, 0x10, 0xFF, 0x40);  // a fade of a silent voice
  EXPECT_EQ(gus.Read8(0x8D) & 1, 1);
  EXPECT_EQ(gus.Read16(0x89), 0x1000);
}

TEST_F(Gf1VoiceMixing, ABidirectionalRampLoopsBetweenItsBoundsWithoutStopping) {
  BeginRamp(gus, 0x8000, 63, 0x80, 0x90, 0x18);
  bool turned_down = false, turned_up = false;
  for (int i = 0; i < 5000; ++i) {
    const uint8_t control = gus.Read8(0x8D);
    const uint16_t volume = gus.Read16(0x89);
    ASSERT_EQ(control & 1, 0);
    ASSERT_GE(volume, 0x8000);
    ASSERT_LE(volume, 0x9000);
    if (control & 0x40) turned_down = true;
    // Counts only after a downward pass was seen, since the ramp begins upward.
    if (turned_down && !(control & 0x40)) turned_up = true;
  }
  EXPECT_TRUE(turned_down);
  EXPECT_TRUE(turned_up);
}

// --- pitch and pan -------------------------------------------------------------

class Gf1Pitch : public Gf1VoiceMixing, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(Gf1Pitch, ALoopedSineComesOutAtThePitchTheStepGives) {
  const uint16_t fc = GetParam();
  constexpr int kPeriod = 64;
  std::vector<int8_t> sine;
  // The 65th point repeats the first, so interpolation just before the end address joins the loop
  // without a jump.
  for (int i = 0; i <= kPeriod; ++i)
    sine.push_back(static_cast<int8_t>(std::lround(100 * std::sin(2 * std::numbers::pi * i / kPeriod))));
  gus.Upload(8000, sine);
  gus.Start(0, 0x08, 8000, 8000, 8000 + kPeriod, fc);
  gus.Take();
  const double rate = 617400.0 / 18;  // 34300 Hz
  // The step's lowest bit is dropped: 333 gives 166 / 512 of a sample, about 173.8 Hz. Keeping the
  // bit would be 0.3% higher, well outside the tolerance.
  const double expected = rate * (fc >> 1) / 512.0 / kPeriod;
  EXPECT_NEAR(test::MeasureFrequency(Left(gus.Run(1.0)), rate), expected, expected * 1e-4) << "fc " << fc;
}

INSTANTIATE_TEST_SUITE_P(Steps, Gf1Pitch, ::testing::Values(1024, 512, 2048, 1500, 333),
                         [](const auto& p) { return "fc_" + std::to_string(p.param); });

TEST_F(Gf1VoiceMixing, PanPositionsAttenuateEachSideByTheTable) {
  struct Case {
    uint8_t pan;
    // A negative value marks a side that must be exactly silent.
    double left_db, right_db;  // attenuation: 0.0235 dB per index step
  };
  // 256 index steps halve the amplitude, so 116 steps leave about 0.73 of 25600, near 18700.
  const double step_db = 20 * std::log10(2.0) / 256;
  gus.Upload(6000, std::vector<int8_t>(8, 100));
  for (const Case c : {Case{0, 0, -1}, Case{15, -1, 0}, Case{7, 116 * step_db, 141 * step_db},
                       Case{3, 41 * step_db, 297 * step_db}, Case{14, 500 * step_db, 13 * step_db}}) {
    gus.Start(0, 0x08, 6000, 6000, 6008, 1024, c.pan);
    gus.Take();
    const std::vector<int16_t> out = gus.Run(0.002);
    ASSERT_GT(out.size(), 10u);
    auto expect_side = [&](int16_t got, double db, const char* side) {
      if (db < 0) {
        EXPECT_EQ(got, 0) << side << " pan " << int(c.pan);
      } else {
        EXPECT_NEAR(got, 25600 * std::pow(10.0, -db / 20), 1.0) << side << " pan " << int(c.pan);
      }
    };
    expect_side(out[out.size() - 2], c.left_db, "left");
    expect_side(out[out.size() - 1], c.right_db, "right");
  }
}

TEST_F(Gf1VoiceMixing, VolumeZeroIsSilentAndTheScaleIsLogarithmic) {
  gus.Upload(6000, std::vector<int8_t>(8, 100));
  struct Case {
    uint16_t volume;
    double gain;
  };
  // The gain halves for every 256 steps of volume >> 4: 0xFFF0 is 4095, 0xEFF0 is 3839, and 0x8000
  // is 2048, which leaves about 100 of 25600.
  for (const Case c : {Case{0, 0}, Case{0xFFF0, 1.0}, Case{0xEFF0, 0.5}, Case{0x8000, std::exp2((2048 - 4095) / 256.0)}}) {
    gus.Start(0, 0x08, 6000, 6000, 6008, 1024, 0, c.volume);
    gus.Take();
    const std::vector<int16_t> out = gus.Run(0.001);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out[out.size() - 2], 25600 * c.gain, 1.0) << c.volume;
  }
}

}  // namespace
