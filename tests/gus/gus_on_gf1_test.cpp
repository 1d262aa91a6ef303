// The sound-card driver on the emulated GF1: detection at the card's base,
// sample upload, the note attack and the fade the player relies on, and the
// reset at shutdown, judged by what the card plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/program_state.h"
#include "gus/gus_card.h"
#include "gus/gus_voices.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kSample = 10000;
constexpr int kPeriod = 64;

class GusOnGf1 : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ASSERT_TRUE(GusDetect());
    // An unsigned 8-bit sine, as a module stores it.
    std::array<uint8_t, kPeriod + 1> sine{};
    for (int i = 0; i <= kPeriod; ++i)
      sine[i] = static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * i / kPeriod)));
    GusUpload(sine.data(), kSample, static_cast<uint16_t>(sine.size()), 128);
    GusInit();
    SetActiveVoices(17);
    pc.gf1()->SetCapture(true);
  }
  // Frames the card puts out from now until `done` holds, polled every few
  // microseconds.
  template <class Done>
  uint64_t FramesUntil(Done done) {
    const uint64_t start = pc.gf1()->frames_rendered();
    for (int i = 0; i < 1000000 && !done(); ++i) pc.BusyWaitUntil(pc.now() + machine::MicrosecondsToUnits(3));
    return pc.gf1()->frames_rendered() - start;
  }
  int Peak(double seconds) {
    pc.gf1()->output().Drain([](int, const int16_t*, size_t) {});
    pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(seconds));
    pc.gf1()->RenderToNow();
    int peak = 0;
    pc.gf1()->output().Drain([&](int, const int16_t* lr, size_t n) {
      for (size_t i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(static_cast<int>(lr[i])));
    });
    return peak;
  }
  machine::Machine pc;
};

TEST_F(GusOnGf1, DetectionFindsTheCardWhereverItSits) {
  EXPECT_EQ(GusCard.GusBase, 0x220);
  for (const uint16_t base : {uint16_t{0x200}, uint16_t{0x250}, uint16_t{0x270}}) {
    machine::Machine other(machine::DefaultMachineProfile(), base);
    EXPECT_TRUE(GusDetect());
    EXPECT_EQ(GusCard.GusBase, base);
  }
  machine::Machine none(machine::DefaultMachineProfile(), 0);
  EXPECT_FALSE(GusDetect());
  EXPECT_EQ(GusCard.GusBase, 0);
}

TEST_F(GusOnGf1, TheUploadKeepsItsSamplesThroughTheResetsAndPlaysAtEighteenVoices) {
  EXPECT_EQ(pc.gf1()->active_voices(), 18);
  EXPECT_EQ(GusPeek(kSample), 0);             // 128 - 128
  EXPECT_EQ(GusPeek(kSample + 16), 100);      // the crest of the sine
  EXPECT_EQ(GusPeek(kSample + 48), 256 - 100);
  EXPECT_EQ(Peak(0.01), 0) << "nothing plays before a note";
}

TEST_F(GusOnGf1, ANoteAttacksToFullVolumeAndItsFadeEndsAtTheSilentLevel) {
  SetVoiceFrequency(0, 1024);
  SetVoicePan(0, 7);
  StartVoice(0, 8, kSample, kSample, kSample + kPeriod);
  RampVolume(0, static_cast<uint8_t>(VolumeTable[0] >> 8), static_cast<uint8_t>(VolumeTable[64] >> 8), 31);
  // The exact frame counts are the card's own tests; here the driver's
  // settle delays may let one frame pass between its two writes.
  EXPECT_NEAR(static_cast<double>(FramesUntil([] { return GetVoiceVolume(0) == VolumeTable[64]; })), 99, 1);
  const int loud = Peak(0.05);
  EXPECT_NEAR(loud, 100 * 256 * std::exp2((3296 - 4095 - 116) / 256.0), 40) << "entry 64, pan 7 left";
  FadeVoice(0, 5);
  EXPECT_NEAR(static_cast<double>(FramesUntil([] { return GetVoiceVolume(0) == 0x1000; })), 608, 1);
  EXPECT_LE(Peak(0.05), 1) << "0x1000 is about -90 dB";
  EXPECT_FALSE(VoiceStopped(0)) << "a looped voice plays on under the fade";
}

TEST_F(GusOnGf1, AOneShotStopsAndTheShutdownResetSilencesEverything) {
  SetVoiceFrequency(0, 1024);
  RampVolume(0, 16, 206, 31);
  // StartVoice ends by writing the current address and the mode again: the
  // voice plays its 64 samples from there.
  StartVoice(0, 0, kSample, kSample, kSample + kPeriod);
  EXPECT_EQ(FramesUntil([] { return VoiceStopped(0); }), static_cast<uint64_t>(kPeriod));
  SetVoiceFrequency(1, 2048);
  StartVoice(1, 8, kSample, kSample, kSample + kPeriod);
  RampVolume(1, 16, 206, 31);
  EXPECT_GT(Peak(0.01), 1000);
  GusInit();
  EXPECT_EQ(pc.gf1()->active_voices(), 14);
  EXPECT_EQ(Peak(0.05), 0);
  EXPECT_EQ(GusPeek(kSample + 16), 100) << "card memory survives the reset";
}

}  // namespace
