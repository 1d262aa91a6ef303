// A recording cut into stretches that encode side by side and are joined:
// the joined video is the single encoder's, picture for picture at the
// same microsecond and sample for sample, and a failing encoder leaves a
// clear message and nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "record/recorded_video.h"
#include "host/record/child_process.h"
#include "host/record/stretch_plan.h"
#include "support/beatflash_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunBeatflashProcess;

using record_test::HaveFfmpeg;

// A short run, small and lossless, so that decoded pictures compare exactly.
const std::string kSmall = "--headless --quiet --clock 12:00:00 --record-size 320x240 ";
const std::string kStretchRun = kSmall + "--until 6 ";

TEST(Stretches, ThreeJoinedStretchesAreTheSingleRecordingFrameForFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // The start of the show, whose picture changes several times a second,
  // and 0.6 s of the greetings, whose middle stretch shows no new picture
  // (the one before it lasts through it).
  struct Case {
    std::string span;
    double from;
  };
  for (const Case& c : {Case{"--until 6", 0}, Case{"--from 68.9 --until 69.5", 68.9}}) {
    const std::string& span = c.span;
    SCOPED_TRACE(span);
    test::TempFolder dir("bf_stretches_");
    const fs::path single = dir.path() / "single.mp4", joined = dir.path() / "joined.mp4";
    const std::string run = kSmall + span + " ";
    ASSERT_EQ(RunBeatflashProcess("BEATFLASH_TEST_LOSSLESS=1 BEATFLASH_TEST_STRETCHES=1",
                                  run + "--wav '" + (dir.path() / "single.wav").string() + "' --record '" +
                                      single.string() + "'")
                  .exit_code,
              0);
    const auto split = RunBeatflashProcess("BEATFLASH_TEST_LOSSLESS=1 BEATFLASH_TEST_STRETCHES=3",
                                           run + "--record '" + joined.string() + "'");
    ASSERT_EQ(split.exit_code, 0) << split.output;

    const auto single_frames = record_test::DecodedFrames(single);
    ASSERT_GT(single_frames.size(), 3u);
    // The same frames at the same microseconds: a stretch begins with the
    // first picture that differs from the one on screen, so no join doubles
    // a picture or leaves a gap.
    EXPECT_EQ(record_test::DecodedFrames(joined), single_frames);
    EXPECT_DOUBLE_EQ(record_test::StreamSeconds(joined, "v:0"), record_test::StreamSeconds(single, "v:0"));

    // The sound is encoded once from the same samples: the same decoded
    // sound, as long as the WAV from the start within one AAC frame.
    EXPECT_EQ(record_test::DecodedSound(joined), record_test::DecodedSound(single));
    const double wav_seconds = static_cast<double>(fs::file_size(dir.path() / "single.wav") - 44) / 4 / 48000;
    EXPECT_NEAR(record_test::StreamSeconds(joined, "a:0"), wav_seconds - c.from, 1024.0 / 48000);
    // Nothing is left beside the video.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  }
}

TEST(Stretches, AFailingEncoderEndsWithAMessageAndLeavesNoStretches) {
  test::TempFolder dir("bf_stretch_fail_");
  // An ffmpeg that reads what it is sent and then fails.
  const fs::path shim = dir.path() / "ffmpeg";
  std::ofstream(shim) << "#!/bin/sh\ncat > /dev/null\necho 'ffmpeg: out of space' >&2\nexit 1\n";
  fs::permissions(shim, fs::perms::owner_all);
  const fs::path video = dir.path() / "out" / "show.mp4";
  fs::create_directory(video.parent_path());
  const auto o = RunBeatflashProcess("PATH='" + dir.path().string() + ":/usr/bin:/bin' BEATFLASH_TEST_STRETCHES=3",
                                     kStretchRun + "--record '" + video.string() + "'");
  EXPECT_EQ(o.exit_code, 1) << o.output;
  EXPECT_NE(o.output.find("stopped with exit code 1"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("is not complete"), std::string::npos) << o.output;
  // The stretches' folder is gone again.
  for (const auto& entry : fs::directory_iterator(video.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".stretches-"), std::string::npos) << entry.path();
}

TEST(Stretches, ASoundEncoderThatStallsAfterAStopIsEndedWithTheRest) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempFolder dir("bf_stretch_stall_");
  // The sound's ffmpeg asks beatflash to stop, then waits and reads nothing;
  // the stretches' encoders are the real one.
  const fs::path shim = dir.path() / "ffmpeg";
  std::ofstream(shim) << "#!/bin/sh\ncase \"$*\" in *sound.m4a*) kill -INT $PPID; exec sleep 29.5;; esac\n"
                         "exec /usr/bin/ffmpeg \"$@\"\n";
  fs::permissions(shim, fs::perms::owner_all);
  const fs::path video = dir.path() / "out" / "show.mp4", said = dir.path() / "said.txt";
  fs::create_directory(video.parent_path());
  // Its output goes to a file: a sound encoder left behind must not hold
  // this test's pipe open.
  const auto o = RunBeatflashProcess("PATH='" + dir.path().string() + ":/usr/bin:/bin' BEATFLASH_TEST_STRETCHES=3 timeout 20",
                                     kStretchRun + "--record '" + video.string() + "' > '" + said.string() + "' 2>&1");
  EXPECT_EQ(o.exit_code, 1) << test::FileBytes(said);
  EXPECT_NE(test::FileBytes(said).find("is not complete"), std::string::npos) << test::FileBytes(said);
  // Nothing of it is left running, and the stretches' folder is gone.
  EXPECT_NE(test::RunCommand("pgrep -f '^sleep 29.5$' > /dev/null").exit_code, 0);
  for (const auto& entry : fs::directory_iterator(video.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".stretches-"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// The encoders fit in 1 GB together: four at 1440x1080, however many
// cores there are, each with four stretches to encode; fewer for a short
// recording, whose stretches are at least 2 s long.
TEST(StretchPlan, OneEncoderOnFewCoresAndAsManyAsFitInAGigabyteOnMany) {
  ASSERT_EQ(std::getenv("BEATFLASH_TEST_STRETCHES"), nullptr);
  struct Case {
    int cores;
    double seconds;
    int width, height;
    int stretches, encoders;
  };
  const Case cases[] = {
      {1, 117, 1440, 1080, 1, 1},   {2, 117, 1440, 1080, 1, 1},  {5, 117, 1440, 1080, 1, 1},
      {6, 117, 1440, 1080, 8, 2},   {10, 117, 1440, 1080, 12, 3}, {15, 117, 1440, 1080, 16, 4},
      {64, 117, 1440, 1080, 16, 4}, {15, 117, 1920, 1080, 12, 3}, {15, 117, 3840, 2160, 1, 1},
      {15, 10, 1440, 1080, 5, 4},   {15, 5, 1440, 1080, 2, 2},   {15, 3, 1440, 1080, 1, 1},
  };
  for (const Case& c : cases) {
    const host::StretchPlan plan = host::PlanStretches(c.cores, c.seconds, c.width, c.height);
    EXPECT_EQ(plan.stretches, c.stretches) << c.cores << " cores, " << c.seconds << " s, " << c.width;
    EXPECT_EQ(plan.encoders, c.encoders) << c.cores << " cores, " << c.seconds << " s, " << c.width;
  }
}

}  // namespace
