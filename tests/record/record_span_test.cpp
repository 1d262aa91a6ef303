// What stretch of the run --record keeps and how its frames are timed:
// --from starts the video with the picture on screen then, --record-fps
// gives each frame the picture on screen at its moment, and the options
// refuse what makes no sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/record/child_process.h"
#include "host/record/record_span.h"
#include "host/record/replay_command.h"
#include "record/recorded_video.h"
#include "support/beatflash_process.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunBeatflashProcess;

using record_test::HaveFfmpeg;

const std::string kLossless = "BEATFLASH_TEST_LOSSLESS=1 BEATFLASH_TEST_STRETCHES=1";
// The pixel look: the pictures compared are the screenshots scaled block by block.
const std::string kRun = "--headless --quiet --clock 12:00:00 --record-size 320x240 --look pixel ";

TEST(RecordFrom, TheVideoStartsWithThePictureOnScreenThenAndLastsToUntil) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempFolder dir("bf_from_");
  const fs::path clip = dir.path() / "clip.mp4", shot = dir.path() / "at30.png", wav = dir.path() / "run.wav";
  ASSERT_EQ(RunBeatflashProcess(kLossless, kRun + "--until 32 --screenshot 30='" + shot.string() + "' --wav '" +
                                               wav.string() + "'")
                .exit_code,
            0);
  const auto o = RunBeatflashProcess(kLossless, kRun + "--from 30 --until 40 --record '" + clip.string() + "'");
  ASSERT_EQ(o.exit_code, 0) << o.output;
  EXPECT_TRUE(record_test::DecodedPicture(clip, 0) == record_test::ScaledScreenshot(shot, 320, 240));
  // Ten seconds of picture and of sound (the show ends a moment after the
  // Esc that --until presses).
  EXPECT_NEAR(record_test::StreamSeconds(clip, "v:0"), 10, 0.05);
  EXPECT_NEAR(record_test::StreamSeconds(clip, "a:0"), 10, 0.05);

  // The clip's sound is the run's from 30 s on: its first second matches
  // the WAV's second from 30 s best at no offset (AAC keeps the shape).
  const std::string clip_sound = record_test::DecodedSound(clip);
  const std::string run_sound = test::FileBytes(wav).substr(44);
  auto left = [](const std::string& bytes, size_t frame) {
    int16_t s;
    std::memcpy(&s, bytes.data() + 4 * frame, sizeof s);
    return static_cast<double>(s);
  };
  constexpr size_t kFrames = 48000, kAt = 30 * 48000;
  constexpr int kLags = 480;
  ASSERT_GE(clip_sound.size(), 4 * kFrames);
  ASSERT_GE(run_sound.size(), 4 * (kAt + kFrames + kLags));
  double best = 0, energy = 0;
  int best_lag = kLags;
  for (int lag = -kLags; lag <= kLags; ++lag) {
    double sum = 0;
    for (size_t i = 0; i < kFrames; ++i) sum += left(clip_sound, i) * left(run_sound, kAt - kLags + i + static_cast<size_t>(lag + kLags));
    if (sum > best) best = sum, best_lag = lag;
  }
  for (size_t i = 0; i < kFrames; ++i) energy += left(run_sound, kAt + i) * left(run_sound, kAt + i);
  EXPECT_GT(energy, 0) << "the show is not silent there";
  EXPECT_EQ(best_lag, 0);
  EXPECT_GT(best, 0.8 * energy);
}

TEST(RecordFps, EachFrameIsThePictureOnScreenAtItsMoment) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempFolder dir("bf_fps_");
  const fs::path video = dir.path() / "fps.mp4", report = dir.path() / "report.json";
  // Frames at moments before the first picture, inside the first second's
  // fast changes, and near the end.
  const int checked[] = {0, 1, 7, 61, 100, 149};
  std::string shots;
  for (int n : checked)
    shots += "--screenshot " + host::ExactSeconds(n / 60.0) + "='" + (dir.path() / (std::to_string(n) + ".png")).string() + "' ";
  const auto o = RunBeatflashProcess(kLossless, kRun + "--until 2.5 --record-fps 60 --report '" + report.string() +
                                                    "' " + shots + "--record '" + video.string() + "'");
  ASSERT_EQ(o.exit_code, 0) << o.output;
  // One frame for every moment n/60 before the run's end.
  const double end = nlohmann::json::parse(std::ifstream(report))["show_seconds"].get<double>();
  const auto frames = record_test::DecodedFrames(video);
  EXPECT_EQ(frames.size(), static_cast<size_t>(std::floor(end * 60)) + 1);
  for (size_t i = 0; i < frames.size(); ++i)
    ASSERT_NEAR(static_cast<double>(frames[i].pts_us), static_cast<double>(i) * 1e6 / 60, 1.0) << i;
  for (int n : checked)
    EXPECT_TRUE(record_test::DecodedPicture(video, n) ==
                record_test::ScaledScreenshot(dir.path() / (std::to_string(n) + ".png"), 320, 240))
        << "frame " << n;
}

// A video that would start after the run has ended is no video: one line
// says so, the exit code is a mistake's, and no file is left. Past the
// show's own end, and past an end a key brings earlier.
TEST(RecordFrom, PastTheRunsEndSaysSoAndLeavesNoVideo) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempFolder dir("bf_from_past_");
  const fs::path video = dir.path() / "nothing.mp4";
  for (const std::string& args : {std::string("--from 3:00"), std::string("--key 4:esc --from 6 --until 8")}) {
    const auto o = RunBeatflashProcess(kLossless, kRun + args + " --record '" + video.string() + "'");
    EXPECT_EQ(o.exit_code, 2) << args << ": " << o.output;
    EXPECT_NE(o.output.find("is past the run's end at"), std::string::npos) << o.output;
    EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
    EXPECT_FALSE(fs::exists(video)) << args;
  }
}

TEST(RecordFps, FrameMomentsAreExactAndFoundAgain) {
  // 1/60 s is no whole number of units: each moment is rounded down on its
  // own, so none drifts, and the frame at or after a moment is that frame.
  const machine::Time origin = 12345;
  for (int fps : {30, 50, 60}) {
    EXPECT_EQ(host::FrameMoment(origin, static_cast<uint64_t>(fps) * 3600, fps), origin + 3600 * machine::kUnitsPerSecond);
    for (uint64_t n : {0u, 1u, 59u, 61u, 7001u}) {
      EXPECT_EQ(host::FirstFrameAtOrAfter(origin, host::FrameMoment(origin, n, fps), fps), n);
      EXPECT_EQ(host::FirstFrameAtOrAfter(origin, host::FrameMoment(origin, n, fps) + 1, fps), n + 1);
    }
  }
  EXPECT_EQ(host::FirstFrameAtOrAfter(origin, 0, 60), 0u);
}

TEST(RecordSpanOptions, MistakesAreRefusedWithTheRule) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--from", "10"}, "--from is for --record"},
      {{"--record", "/tmp/x.mp4", "--from", "20", "--until", "20"}, "--from must come before --until"},
      {{"--record", "/tmp/x.mp4", "--from", "-3"}, "--from: use a show time"},
      {{"--record", "/tmp/x.mp4", "--record-fps", "25"}, "--record-fps: use 30, 50 or 60"},
      {{"--record-fps", "60"}, "--record-fps is for --record"},
      {{"--record-stretch", "5:1:0:2:/tmp/x.nut"}, "--record-stretch: use"},
      {{"--scan-code", "12:300"}, "--scan-code: use"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"beatflash"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const host::ParseResult r = host::ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(r.options) << c.says;
    EXPECT_EQ(r.exit_code, 2) << c.says;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
  const char* good[] = {"beatflash", "--record", "/tmp/x.mp4", "--from", "1:02.5", "--record-fps", "50"};
  const host::ParseResult r = host::ParseOptions(7, good);
  ASSERT_TRUE(r.options) << r.message;
  EXPECT_EQ(*r.options->from_seconds, 62.5);
  EXPECT_EQ(r.options->record_fps, 50);
}

}  // namespace
