// The audio device's queue: the card's frames resampled to the device rate
// across a change of the card's voice count, taken in device-sized pieces.
#include "host/audio/audio_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/signal.h"

namespace {

std::vector<int16_t> Sine(double hz, double rate, size_t frames) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    s.push_back(v);
    s.push_back(v);
  }
  return s;
}

TEST(AudioQueue, ResamplesTheCardRateToTheDeviceRateAcrossAVoiceChange) {
  host::AudioQueue q(44100);
  const std::vector<int16_t> a = Sine(500, 44100, 44100);  // 1 s at 14 voices
  const std::vector<int16_t> b = Sine(500, 34300, 34300);  // 1 s at 18 voices
  // Fed as the card's output comes: a couple of milliseconds at a time.
  for (size_t at = 0; at < 44100; at += 88) q.Put(14, a.data() + 2 * at, std::min<size_t>(88, 44100 - at));
  for (size_t at = 0; at < 34300; at += 69) q.Put(18, b.data() + 2 * at, std::min<size_t>(69, 34300 - at));
  q.Finish();
  EXPECT_NEAR(q.queued_seconds(), 2.0, 1e-4);
  std::vector<int16_t> out;
  int16_t piece[2 * 512];
  for (size_t got; (got = q.Get(piece, 512)) > 0;) out.insert(out.end(), piece, piece + 2 * got);
  EXPECT_EQ(q.queued_frames(), 0u);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 88200, 3);
  const std::vector<int> left = test::Channel(out, 0);
  EXPECT_NEAR(test::MeasureFrequency({left.begin() + 1000, left.begin() + 43000}, 44100), 500, 0.02);
  EXPECT_NEAR(test::MeasureFrequency({left.begin() + 45000, left.end() - 1000}, 44100), 500, 0.02);
}

}  // namespace
