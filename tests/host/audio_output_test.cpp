// The run's sound pipeline: card frames to a 48 kHz WAV file through the
// resampler, with the card's pitch and the run's length kept.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <numbers>

#include "host/audio/audio_output.h"
#include "host/audio/audio_resampler.h"
#include "host/audio/wav_writer.h"
#include "support/gf1_ports.h"
#include "support/signal.h"

namespace {

// Follows sound from the emulated card through the resampler into WAV files, then tests the
// resampler and the writer by themselves. In the pipeline tests an AudioOutput is attached to the
// machine and told where to record before the program runs, and Finish must come before the file
// is read back. Pitch is measured on the recorded samples, and length is compared with the
// machine's own clock. The writer tests also read a file that is still open, to see what an
// interrupted run would leave.
constexpr int kSinePeriod = 64;
constexpr uint16_t kSteps[] = {1024, 512, 1536, 2048, 700};
constexpr double kSecondsPerStep = 0.5;

// A looped 64-sample sine on voice 0 with 18 voices active, played at each
// frequency value in turn.
void PlaySineSteps() {
  // RunProgram takes a plain function, so the machine has to be fetched here instead of being
  // passed in.
  machine::Machine& pc = machine::Machine::Current();
  test::Gf1Ports gus(pc);
  gus.Init(18);
  std::vector<int8_t> sine;
  // Writes 65 samples for a period of 64. The last repeats the first, so the loop's end address
  // holds the same value as its start and the wave closes without a jump.
  for (int i = 0; i <= kSinePeriod; ++i)
    sine.push_back(static_cast<int8_t>(std::lround(120 * std::sin(2 * std::numbers::pi * i / kSinePeriod))));
  gus.Upload(0x1000, sine);
  const machine::Time start = pc.now();
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    gus.Start(0, 0x08, 0x1000, 0x1000, 0x1000 + kSinePeriod, kSteps[i], 7);
    // Each end time is counted from the common start, so the time spent on starting voices doesn't
    // add up over the steps.
    pc.BusyWaitUntil(start + machine::SecondsToUnits(kSecondsPerStep * static_cast<double>(i + 1)));
  }
}

TEST(AudioOutput, AWavOfALoopedSineHasThePitchOfTheCardsRateAtEveryStep) {
  const std::string file = std::string(BEATFLASH_BINARY_DIR) + "/gf1_sine_steps.wav";
  machine::Machine pc;
  {
    host::AudioOutput audio(pc);
    ASSERT_EQ(audio.RecordWav(file), std::nullopt);
    machine::RunProgram(pc, &PlaySineSteps);
    // Has to succeed before the file is read: the resampler holds back its newest frames until it
    // is finished.
    ASSERT_EQ(audio.Finish(), std::nullopt);
  }
  const test::Wav wav = test::ReadWav(file);
  ASSERT_EQ(wav.rate, 48000);
  ASSERT_EQ(wav.channels, 2);
  ASSERT_EQ(wav.bits, 16);
  const double frames = static_cast<double>(wav.samples.size() / 2);
  // The recording starts with the machine's clock at 0, so the card's set-up before the first note
  // is part of the length.
  EXPECT_NEAR(frames, machine::UnitsToSeconds(pc.now()) * 48000, 4.0);
  const std::vector<int> left = test::Channel(wav.samples, 0);
  const std::vector<int> right = test::Channel(wav.samples, 1);
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    // The middle of each step, clear of the note changes.
    const auto from = static_cast<std::ptrdiff_t>((kSecondsPerStep * static_cast<double>(i) + 0.05) * 48000);
    // Trimming 0.05 s at both ends leaves 0.4 s, or 19200 frames. The margin also has to cover the
    // set-up time, since these windows count from the start of the file and not from the first
    // note.
    const auto to = static_cast<std::ptrdiff_t>((kSecondsPerStep * static_cast<double>(i + 1) - 0.05) * 48000);
    // With 18 voices the card puts out 34300 frames a second, and a frequency value of 1024 moves
    // one sample per frame: 34300 / 64 is about 535.9 Hz. The shift drops the lowest bit of the
    // value.
    const double expected = 34300.0 * (kSteps[i] >> 1) / 512 / kSinePeriod;
    const double measured = test::MeasureFrequency({left.begin() + from, left.begin() + to}, 48000);
    EXPECT_NEAR(measured, expected, expected * 1e-4) << "fc " << kSteps[i];
    EXPECT_NEAR(test::MeasureFrequency({right.begin() + from, right.begin() + to}, 48000), expected, expected * 1e-4);
  }
}

TEST(AudioOutput, APcWithoutACardRecordsSilenceForTheLengthOfTheRun) {
  const std::string file = std::string(BEATFLASH_BINARY_DIR) + "/gf1_no_card.wav";
  machine::Machine pc(machine::DefaultMachineProfile(), 0);
  {
    host::AudioOutput audio(pc);
    ASSERT_EQ(audio.RecordWav(file), std::nullopt);
    pc.BusyWaitUntil(machine::SecondsToUnits(0.25));
    ASSERT_EQ(audio.Finish(), std::nullopt);
  }
  const test::Wav wav = test::ReadWav(file);
  // 0.25 s at 48000 Hz is 12000 frames of two samples. Time without a card must still be written
  // as zeros, or the file would be shorter than the run.
  EXPECT_EQ(wav.samples.size(), 2u * 12000u);
  EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](int16_t s) { return s == 0; }));
}

TEST(AudioOutput, AFileThatCannotBeWrittenIsRefused) {
  machine::Machine pc;
  host::AudioOutput audio(pc);
  // The problem has to be reported when recording is requested, before a whole run is spent on a
  // file that can't exist.
  EXPECT_TRUE(audio.RecordWav("/no/such/folder/x.wav"));
}

// --- the resampler and the writer ------------------------------------------------

std::vector<int16_t> Sine(double cycles_per_frame, size_t frames) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * cycles_per_frame * static_cast<double>(i))));
    s.push_back(v);
    // The right channel is the left one negated, so a mix of the two would cancel out and a swap
    // would change the sign.
    s.push_back(static_cast<int16_t>(-v));
  }
  return s;
}

TEST(AudioResampler, KeepsPitchAndLengthAcrossAChangeOfVoiceCount) {
  host::AudioResampler r(48000);
  std::vector<int16_t> out;
  // The card's frame rate is 617400 divided by the number of voices: 44100 at 14 and 34300 at 18.
  // Both inputs are therefore a 1000 Hz tone, and only the voice count tells the resampler how to
  // read them.
  const std::vector<int16_t> a = Sine(1000.0 / 44100, 44100);  // 1 s at 14 voices
  const std::vector<int16_t> b = Sine(1000.0 / 34300, 68600);  // 2 s at 18 voices
  r.Process(14, a.data(), a.size() / 2, out);
  EXPECT_LT(out.size() / 2, 48000u) << "the filter holds back the newest frames";
  r.Process(18, b.data(), b.size() / 2, out);
  EXPECT_GE(out.size() / 2, 48000u) << "a new voice count flushes the first run";
  r.Finish(out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 3 * 48000, 4);
  const std::vector<int> left = test::Channel(out, 0);
  // The seam between the two runs lies near output frame 48000. Both windows stay 2000 frames away
  // from it and from the ends, where the filter has too few neighbours.
  EXPECT_NEAR(test::MeasureFrequency({left.begin() + 2000, left.begin() + 46000}, 48000), 1000, 0.05);
  EXPECT_NEAR(test::MeasureFrequency({left.begin() + 50000, left.end() - 2000}, 48000), 1000, 0.05);
}

TEST(AudioResampler, GivesTheSameSamplesWhateverTheBlockSizes) {
  const std::vector<int16_t> in = Sine(440.0 / 34300, 20000);
  std::vector<int16_t> whole, pieces;
  {
    host::AudioResampler r(48000);
    r.Process(18, in.data(), in.size() / 2, whole);
    r.Finish(whole);
  }
  {
    host::AudioResampler r(48000);
    // The block sizes run 1, 4, 13, 40, 121, 364, 96 and so on, and min cuts the last block to
    // what is left. Equal output means that filter history and fractional position carry over from
    // call to call.
    for (size_t at = 0, n = 1; at < in.size() / 2; at += n, n = n * 3 % 997 + 1)
      r.Process(18, in.data() + 2 * at, std::min(n, in.size() / 2 - at), pieces);
    r.Finish(pieces);
  }
  EXPECT_EQ(whole, pieces);
}

TEST(WavWriter, WritesAHeaderThatTellsTheSizeOfTheData) {
  const std::string file = std::string(BEATFLASH_BINARY_DIR) + "/wav_writer_test.wav";
  const std::vector<int16_t> frames = {1, -1, 300, -300, 32767, -32768};
  {
    host::WavWriter w(48000, 2);
    ASSERT_EQ(w.Open(file), std::nullopt);
    w.Write(frames.data(), 2);
    // Write counts frames, not samples: the first call took four samples, so the third frame
    // starts at index 4.
    w.Write(frames.data() + 4, 1);
    EXPECT_EQ(w.Close(), std::nullopt);
  }
  const test::Wav wav = test::ReadWav(file);
  EXPECT_EQ(wav.rate, 48000);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.samples, frames);
}

// What a kill leaves: the file as it is on the disk between two writes.
// Its header must say how much sound it holds, whenever the kill comes.
TEST(WavWriter, TheHeaderOnTheDiskKeepsUpWithTheSound) {
  const std::string file = std::string(BEATFLASH_BINARY_DIR) + "/wav_writer_kill_test.wav";
  const std::vector<int16_t> second(2 * 48000, 1000);
  host::WavWriter w(48000, 2);
  ASSERT_EQ(w.Open(file), std::nullopt);
  for (const size_t frames : {100u, 4000u, 48000u, 48000u, 20000u, 1u, 48000u}) {
    w.Write(second.data(), frames);
    // Taken while the writer is still open, so sound that sits only in a buffer doesn't count as
    // being on the disk.
    const uint64_t on_disk = std::filesystem::file_size(file);
    const test::Wav wav = test::ReadWav(file);  // as a player reads it after the kill
    const uint64_t told = wav.samples.size() * 2;
    SCOPED_TRACE(w.frames());
    ASSERT_GT(wav.rate, 0) << "a WAV from the first sound on";
    EXPECT_LE(told + 44, on_disk) << "the header never claims more than is there";
    // The header may lag behind by less than 256 KiB. The totals pass that size with the fourth
    // write, at 100100 frames or 400400 bytes; before it only the upper bound is checked.
    if (w.frames() * 4 > 256 * 1024) {
      EXPECT_GT(told, w.frames() * 4 - 256 * 1024) << "nor much less";
    }
  }
  EXPECT_EQ(w.Close(), std::nullopt);
  EXPECT_EQ(test::ReadWav(file).samples.size(), 2 * w.frames());
}

TEST(WavWriter, SoundPastTheLargestFileIsLeftOutAndSaidSo) {
  const std::string file = std::string(BEATFLASH_BINARY_DIR) + "/wav_writer_full_test.wav";
  const std::vector<int16_t> frames(2 * 1000, -7);
  // The two extra bytes are half a frame and must stay unused. Of the 4000 frames offered, the
  // third write keeps 500 and the fourth none.
  host::WavWriter w(48000, 2, 4 * 2500 + 2);  // room for 2500 whole frames
  ASSERT_EQ(w.Open(file), std::nullopt);
  for (int i = 0; i < 4; ++i) w.Write(frames.data(), 1000);
  // Write returns nothing that is checked here, so the lost sound is reported on closing. The file
  // itself must still be a valid WAV with the 2500 frames that fitted.
  const host::Problem p = w.Close();
  ASSERT_TRUE(p);
  EXPECT_NE(p->find("as long as a WAV file can be (4 GB)"), std::string::npos) << *p;
  EXPECT_EQ(w.frames(), 2500u);
  EXPECT_EQ(test::ReadWav(file).samples.size(), 2u * 2500);
  EXPECT_EQ(std::filesystem::file_size(file), 44u + 4 * 2500);
}

}  // namespace
