// The recorder's pieces: timestamps across a display-rate change, sharp
// 4:3 scaling, the ffmpeg command line, the helper process, and one short
// recording through ffmpeg when it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/record/child_process.h"
#include "host/record/frame_scaler.h"
#include "host/record/matroska_stream.h"
#include "host/record/record_timeline.h"
#include "host/record/video_recorder.h"

namespace {

using machine::Time;

// Frame periods of the VGA's 25.175 MHz dot clock: 800 dots a line, 449
// lines (the 400-line modes) or 525 lines (the 480-line mode).
constexpr uint64_t kDotHz = 25175000;
constexpr uint64_t kDotsPerLine = 800;

// Start times of `count` frames of `lines` lines from `start`, with the
// remainder kept as the card keeps it.
std::vector<Time> FrameStarts(Time start, uint64_t lines, int count) {
  std::vector<Time> t;
  uint64_t dots = 0;
  for (int i = 0; i < count; ++i) {
    t.push_back(start + dots * machine::kUnitsPerSecond / kDotHz);
    dots += kDotsPerLine * lines;
  }
  return t;
}

TEST(RecordTimeline, MicrosecondsAreRoundedAndNeverOverflow) {
  EXPECT_EQ(host::UnitsToMicroseconds(machine::kUnitsPerSecond), 1000000u);
  EXPECT_EQ(host::UnitsToMicroseconds(machine::MicrosecondsToUnits(1) / 2 + 1), 1u);
  EXPECT_EQ(host::UnitsToMicroseconds(machine::MicrosecondsToUnits(1) / 2 - 1), 0u);
  const Time ten_hours = 36000 * machine::kUnitsPerSecond + machine::kUnitsPerSecond / 4;
  EXPECT_EQ(host::UnitsToMicroseconds(ten_hours), 36000250000u);
  EXPECT_EQ(host::AudioStamp(48000, 48000), 1000000u);
  EXPECT_EQ(host::AudioStamp(1, 48000), 21u);  // 20.83 rounds up
  EXPECT_EQ(host::AudioStamp(44100 * 3600 + 441, 44100), 3600010000u);
}

TEST(RecordTimeline, FramesKeepTheirDurationsAcrossARateChange) {
  // 70 Hz frames for a second, a mode change 3 ms after the last one began,
  // then 60 Hz frames.
  std::vector<Time> starts = FrameStarts(0, 449, 71);
  const Time change = starts.back() + machine::MillisecondsToUnits(3);
  const std::vector<Time> after = FrameStarts(change, 525, 60);
  starts.insert(starts.end(), after.begin(), after.end());

  host::VideoTimeline timeline;
  std::vector<uint64_t> stamps;
  for (Time t : starts) {
    const auto s = timeline.Stamp(t);
    ASSERT_TRUE(s);
    stamps.push_back(*s);
  }
  EXPECT_EQ(stamps.front(), 0u);
  const double us_70 = 1e6 * kDotsPerLine * 449 / kDotHz;  // 14268.1
  const double us_60 = 1e6 * kDotsPerLine * 525 / kDotHz;  // 16683.2
  for (size_t i = 1; i < 71; ++i) EXPECT_NEAR(static_cast<double>(stamps[i] - stamps[i - 1]), us_70, 1.0) << i;
  EXPECT_EQ(stamps[71] - stamps[70], 3000u);
  for (size_t i = 72; i < stamps.size(); ++i) EXPECT_NEAR(static_cast<double>(stamps[i] - stamps[i - 1]), us_60, 1.0) << i;
  // No drift: the last stamp is the last frame's own virtual time.
  EXPECT_EQ(stamps.back(), host::UnitsToMicroseconds(starts.back()));
  EXPECT_EQ(timeline.frames(), starts.size());
}

TEST(RecordTimeline, AFrameThatDoesNotAdvanceIsLeftOut) {
  host::VideoTimeline timeline;
  ASSERT_TRUE(timeline.Stamp(machine::MillisecondsToUnits(5)));  // the first stands for time 0
  EXPECT_FALSE(timeline.Stamp(0));
  ASSERT_TRUE(timeline.Stamp(machine::MillisecondsToUnits(14)));
  EXPECT_FALSE(timeline.Stamp(machine::MillisecondsToUnits(14)));
  EXPECT_EQ(timeline.frames(), 2u);
}

TEST(FrameScaler, FourByThreeAreas) {
  struct Case {
    int w, h;
    host::PictureArea want;
  };
  for (const Case& c : std::vector<Case>{{1440, 1080, {0, 0, 1440, 1080}},
                                         {1920, 1080, {240, 0, 1440, 1080}},
                                         {1444, 1080, {2, 0, 1440, 1080}},
                                         {800, 800, {0, 100, 800, 600}},
                                         {640, 480, {0, 0, 640, 480}},
                                         {1000, 600, {100, 0, 800, 600}},
                                         {102, 76, {0, 0, 100, 74}}}) {
    const host::PictureArea a = host::FitFourByThree(c.w, c.h);
    EXPECT_EQ(a.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(a.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(a.width, c.want.width) << c.w << "x" << c.h;
    EXPECT_EQ(a.height, c.want.height) << c.w << "x" << c.h;
  }
}

TEST(FrameScaler, Bt709VideoRangeColours) {
  struct Case {
    uint32_t rgb;
    host::VideoColour want;
  };
  // The published BT.709 video-range values of the primaries, black and white.
  for (const Case& c : std::vector<Case>{{0x000000, {16, 128, 128}},
                                         {0xFFFFFF, {235, 128, 128}},
                                         {0xFF0000, {63, 102, 240}},
                                         {0x00FF00, {173, 42, 26}},
                                         {0x0000FF, {32, 240, 118}}}) {
    const host::VideoColour v = host::ToVideoColour(c.rgb);
    EXPECT_EQ(v.y, c.want.y) << std::hex << c.rgb;
    EXPECT_EQ(v.cb, c.want.cb) << std::hex << c.rgb;
    EXPECT_EQ(v.cr, c.want.cr) << std::hex << c.rgb;
  }
}

// Lengths of the runs of equal values in `n` values `stride` apart.
std::vector<int> Runs(const uint8_t* p, int n, size_t stride) {
  std::vector<int> runs{1};
  for (int i = 1; i < n; ++i) {
    if (p[i * stride] == p[(i - 1) * stride]) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  return runs;
}

TEST(FrameScaler, EverySourcePixelBecomesASharpBlock) {
  // 320x200 in a checkerboard of black and white into 1440x1080: 320 runs
  // 4 or 5 pixels wide in a row, 200 runs 5 or 6 high in a column, and no
  // level but black and white.
  std::vector<uint32_t> src(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) src[static_cast<size_t>(y) * 320 + x] = (x + y) % 2 ? 0xFFFFFF : 0;
  }
  host::FrameScaler scaler(1440, 1080);
  scaler.Scale(src.data(), 320, 200, 320);
  const uint8_t* luma = scaler.output().data();
  const std::vector<int> columns = Runs(luma + 7 * 1440, 1440, 1);
  const std::vector<int> rows = Runs(luma + 3, 1080, 1440);
  ASSERT_EQ(columns.size(), 320u);
  ASSERT_EQ(rows.size(), 200u);
  for (int w : columns) EXPECT_TRUE(w == 4 || w == 5) << w;
  for (int h : rows) EXPECT_TRUE(h == 5 || h == 6) << h;
  for (size_t i = 0; i < 1440 * 1080; ++i) ASSERT_TRUE(luma[i] == 16 || luma[i] == 235) << i;
  // Colour difference is neutral for grey, at half resolution.
  const std::vector<uint8_t>& out = scaler.output();
  EXPECT_TRUE(std::all_of(out.begin() + 1440 * 1080, out.end(), [](uint8_t c) { return c == 128; }));
  EXPECT_EQ(out.size(), 1440u * 1080u * 3 / 2);
}

TEST(FrameScaler, WideOutputHasBlackBarsAndPitchIsHonoured) {
  // A 2x2 picture stored with a pitch of 3 into 16x6: an 8x6 area at x 4.
  const std::vector<uint32_t> src = {0xFF0000, 0x00FF00, 0xDEAD, 0x0000FF, 0xFFFFFF, 0xDEAD};
  host::FrameScaler scaler(16, 6);
  scaler.Scale(src.data(), 2, 2, 3);
  const uint8_t* y = scaler.output().data();
  const uint8_t* cb = y + 16 * 6;
  const uint8_t* cr = cb + 8 * 3;
  for (int row = 0; row < 6; ++row) {
    for (int x : {0, 3, 12, 15}) EXPECT_EQ(y[row * 16 + x], 16) << x << "," << row;
  }
  EXPECT_EQ(y[0 * 16 + 4], 63);    // red, top left of the area
  EXPECT_EQ(y[2 * 16 + 11], 173);  // green, top right
  EXPECT_EQ(y[3 * 16 + 4], 32);    // blue, bottom left
  EXPECT_EQ(y[5 * 16 + 11], 235);  // white, bottom right
  EXPECT_EQ(cb[0 * 8 + 0], 128);   // bar
  EXPECT_EQ(cr[0 * 8 + 2], 240);   // red
  EXPECT_EQ(cb[2 * 8 + 3], 240);   // blue
  EXPECT_EQ(cb[2 * 8 + 5], 128);   // white
}

TEST(Matroska, BlockHeaderSizesCoverThePayload) {
  const std::vector<uint8_t> h = host::MatroskaBlockHeader(host::kMatroskaVideoTrack, 0x123456, 1000);
  ASSERT_GE(h.size(), 12u);
  EXPECT_EQ((std::vector<uint8_t>(h.begin(), h.begin() + 4)), (std::vector<uint8_t>{0x1F, 0x43, 0xB6, 0x75}));
  ASSERT_EQ(h[4], 0x01);  // eight-byte sizes
  uint64_t cluster_size = 0;
  for (int i = 5; i < 12; ++i) cluster_size = cluster_size << 8 | h[i];
  EXPECT_EQ(cluster_size, h.size() - 12 + 1000);
  // The block's last four bytes before the payload: track 1, offset 0, key frame.
  EXPECT_EQ((std::vector<uint8_t>(h.end() - 4, h.end())), (std::vector<uint8_t>{0x81, 0, 0, 0x80}));
  const std::vector<uint8_t> header = host::MatroskaHeader({320, 240, host::FourCc('I', '4', '2', '0'), 0});
  const std::string text(header.begin(), header.end());
  EXPECT_NE(text.find("V_UNCOMPRESSED"), std::string::npos);
  EXPECT_EQ(text.find("A_PCM"), std::string::npos);  // no sound track without a rate
}

bool Contains(const std::vector<std::string>& args, const std::vector<std::string>& run) {
  for (size_t i = 0; i + run.size() <= args.size(); ++i) {
    if (std::equal(run.begin(), run.end(), args.begin() + static_cast<long>(i))) return true;
  }
  return false;
}

TEST(FfmpegCommand, EncodesH264AndAacIntoMp4WithTheFramesOwnTimes) {
  host::RecordSettings s;
  s.file = "-show:1.mp4";
  s.audio_rate = 48000;
  const std::vector<std::string> a = host::FfmpegArguments(s);
  EXPECT_EQ(a.front(), "ffmpeg");
  EXPECT_TRUE(Contains(a, {"-f", "matroska", "-i", "pipe:0"}));
  EXPECT_TRUE(Contains(a, {"-c:v", "libx264"}));
  EXPECT_TRUE(Contains(a, {"-fps_mode", "passthrough", "-enc_time_base:v", "1:1000000"}));
  EXPECT_TRUE(Contains(a, {"-c:a", "aac"}));
  EXPECT_TRUE(Contains(a, {"-map", "0:a:0"}));
  EXPECT_TRUE(Contains(a, {"-pix_fmt", "yuv420p"}));
  // The output is last, forced to MP4, and can not be read as an option or a protocol.
  EXPECT_TRUE(Contains(a, {"-f", "mp4", "-y", "file:-show:1.mp4"}));
  EXPECT_EQ(a.back(), "file:-show:1.mp4");

  s.audio_rate = 0;
  const std::vector<std::string> silent = host::FfmpegArguments(s);
  EXPECT_FALSE(Contains(silent, {"-map", "0:a:0"}));
  EXPECT_FALSE(Contains(silent, {"-c:a", "aac"}));
}

TEST(ChildProcess, AHelperThatEndsEarlyFailsTheWriteInsteadOfKillingTheHost) {
  host::ChildProcess child;
  ASSERT_EQ(child.Start({"true"}), std::nullopt);
  const std::vector<char> lots(4 << 20, 'x');
  EXPECT_FALSE(child.Write(lots.data(), lots.size()));
  EXPECT_EQ(child.Finish(), 0);

  host::ChildProcess failing;
  ASSERT_EQ(failing.Start({"sh", "-c", "exit 3"}), std::nullopt);
  EXPECT_EQ(failing.Finish(), 3);

  host::ChildProcess missing;
  const host::Problem error = missing.Start({"beatflash-no-such-helper"});
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("beatflash-no-such-helper"), std::string::npos);
}

TEST(ChildProcess, ActivityGrowsAsTheChildReadsAndKillEndsIt) {
  // What the run watches to tell a working ffmpeg from a stalled one.
  host::ChildProcess child;
  ASSERT_EQ(child.Start({"dd", "of=/dev/null", "status=none"}), std::nullopt);
  const uint64_t before = child.Activity();
  const std::vector<char> lots(8 << 20, 'x');
  ASSERT_TRUE(child.Write(lots.data(), lots.size()));  // returns once the child has read all but a pipe's worth
  EXPECT_GT(child.Activity() - before, uint64_t{4} << 20);
  child.Kill();
  EXPECT_EQ(child.Finish(), 128 + SIGKILL);
  EXPECT_EQ(child.Activity(), 0u) << "nothing is watched once it has ended";
}

TEST(VideoRecorder, MissingFfmpegNamesThePackage) {
  host::RecordSettings s;
  s.file = std::filesystem::temp_directory_path() / ("beatflash-never-written-" + std::to_string(::getpid()) + ".mp4");
  s.ffmpeg = "beatflash-no-such-ffmpeg";
  host::VideoRecorder recorder(s);
  const host::Problem error = recorder.Start();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("install the ffmpeg package"), std::string::npos) << *error;
  EXPECT_FALSE(std::filesystem::exists(s.file));
}

// The output of a command, read through a pipe.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

TEST(VideoRecorder, ShortRecordingKeepsFrameTimesAndSoundInStep) {
  if (!host::FindProgram("ffmpeg") || !host::FindProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("beatflash-record-test-" + std::to_string(::getpid()) + ".mp4");
  std::filesystem::remove(file);
  host::RecordSettings s;
  s.file = file;
  s.width = 160;
  s.height = 120;
  s.audio_rate = 48000;
  host::VideoRecorder recorder(s);
  ASSERT_EQ(recorder.Start(), std::nullopt);

  // 30 frames at 60 Hz, then 35 at 70 Hz after a 2 ms gap, as the hidden
  // part and the next part show them; a click in the sound at 0.6 s, sound
  // fed at every frame as the host drains the card.
  std::vector<Time> starts = FrameStarts(0, 525, 30);
  const std::vector<Time> after = FrameStarts(starts.back() + machine::MillisecondsToUnits(19), 449, 35);
  starts.insert(starts.end(), after.begin(), after.end());
  const Time end = starts.back() + machine::MillisecondsToUnits(17);
  const uint64_t click_frame = 48000 * 6 / 10;
  std::vector<uint32_t> picture(320 * 200);
  uint64_t sound_frames = 0;
  for (size_t i = 0; i <= starts.size(); ++i) {
    const Time now = i < starts.size() ? starts[i] : end;
    const uint64_t due = static_cast<uint64_t>(machine::UnitsToSeconds(now) * 48000);
    std::vector<int16_t> sound(2 * (due - sound_frames), 0);
    for (uint64_t f = sound_frames; f < due; ++f) {
      if (f >= click_frame && f < click_frame + 48) sound[2 * (f - sound_frames)] = sound[2 * (f - sound_frames) + 1] = 20000;
    }
    recorder.AddSound(sound.data(), due - sound_frames);
    sound_frames = due;
    if (i == starts.size()) break;
    std::fill(picture.begin(), picture.end(), static_cast<uint32_t>(i * 0x030201));
    recorder.AddFrame(picture.data(), 320, 200, 320, starts[i]);
  }
  ASSERT_EQ(recorder.Finish(end), std::nullopt);

  const std::string pts = Output("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
                                 file.string() + "' | sort -g");
  std::vector<double> times;
  for (size_t pos = 0; pos < pts.size();) {
    const size_t nl = pts.find('\n', pos);
    times.push_back(std::stod(pts.substr(pos, nl - pos)));
    pos = nl == std::string::npos ? pts.size() : nl + 1;
  }
  // Every frame at its own time, and a copy of the last at the end, so that
  // the picture lasts as long as the sound.
  ASSERT_EQ(times.size(), starts.size() + 1);
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_NEAR(times[i], machine::UnitsToSeconds(starts[i]), 2e-6) << i;
  EXPECT_NEAR(times.back(), machine::UnitsToSeconds(end), 2e-6);

  // The click, decoded from the AAC track, lands where it was put (AAC
  // smears it a little; the encoder delay is undone by the file).
  const std::string level = Output("ffmpeg -v error -i '" + file.string() +
                                   "' -map 0:a -ac 1 -ar 48000 -f s16le - | od -An -v -td2 -w2");
  long first_loud = -1, index = 0;
  for (size_t pos = 0; pos < level.size(); ++index) {
    const size_t nl = level.find('\n', pos);
    if (std::abs(std::stol(level.substr(pos, nl - pos))) > 8000) {
      first_loud = index;
      break;
    }
    pos = nl == std::string::npos ? level.size() : nl + 1;
  }
  EXPECT_NEAR(static_cast<double>(first_loud), static_cast<double>(click_frame), 48.0) << first_loud - static_cast<long>(click_frame);
  std::filesystem::remove(file);
}

}  // namespace

#include "host/record/background_writer.h"

namespace {

TEST(BackgroundWriter, WritesEveryBlockInOrder) {
  std::vector<uint8_t> sink;
  host::BackgroundWriter writer(
      [&](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        sink.insert(sink.end(), p, p + size);
        return true;
      },
      16);
  std::vector<uint8_t> want;
  for (uint8_t i = 0; i < 200; ++i) {
    std::vector<uint8_t> block = writer.TakeBuffer();
    EXPECT_TRUE(block.empty());
    block.assign(static_cast<size_t>(i % 7 + 1) * 5, i);  // some bigger than the queue
    want.insert(want.end(), block.begin(), block.end());
    ASSERT_TRUE(writer.Push(std::move(block)));
  }
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(sink, want);
}

TEST(BackgroundWriter, AFailedSinkTakesNothingMore) {
  int writes = 0;
  host::BackgroundWriter writer(
      [&](const void*, size_t) {
        ++writes;
        return writes < 3;
      },
      1 << 20);
  for (int i = 0; i < 50; ++i) writer.Push(std::vector<uint8_t>(10, 1));
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(writes, 3);
  EXPECT_FALSE(writer.Push(std::vector<uint8_t>(10, 1)));
}

}  // namespace
