// A whole recorded run: a note that starts and stops at known virtual times
// lands at the same place in the video's sound as in the WAV file of the
// same run, and the picture lasts as long as the sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/record/child_process.h"
#include "host/cli/options.h"
#include "host/run/show.h"
#include "support/gf1_ports.h"

namespace {

constexpr double kNoteOn = 0.5, kNoteOff = 1.2, kRunEnd = 1.6;
constexpr int kRate = 48000;

// Plays a looping square wave from kNoteOn to kNoteOff on the sound card.
void NoteProgram() {
  machine::Machine& pc = machine::Machine::Current();
  test::Gf1Ports card(pc);
  card.Init(14);
  std::vector<int8_t> square(64);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 100 : -100;
  card.Upload(0, square);
  pc.BusyWaitUntil(machine::SecondsToUnits(kNoteOn));
  card.Start(0, 0x08, 0, 0, 63);  // looping, running
  pc.BusyWaitUntil(machine::SecondsToUnits(kNoteOff));
  card.Voice(0);
  card.Write16(0x09, 0);  // silent
  pc.BusyWaitUntil(machine::SecondsToUnits(kRunEnd));
}

// Mono 16-bit samples of a command's standard output.
std::vector<int16_t> Samples(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::vector<int16_t> out;
  int16_t buf[4096];
  size_t n = 0;
  while (p && (n = std::fread(buf, sizeof(int16_t), 4096, p.get())) > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

// First and last sample louder than a quarter of full scale.
std::pair<double, double> LoudSpan(const std::vector<int16_t>& s) {
  double first = -1, last = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > 8192) {
      if (first < 0) first = static_cast<double>(i);
      last = static_cast<double>(i);
    }
  }
  return {first, last};
}

double Duration(const std::string& file, const std::string& stream) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(
      popen(("ffprobe -v error -select_streams " + stream + " -show_entries stream=duration -of csv=p=0 '" + file + "'").c_str(), "r"),
      pclose);
  char buf[64] = {};
  return p && std::fgets(buf, sizeof buf, p.get()) ? std::atof(buf) : -1;
}

TEST(RecordedRun, TheNoteIsWhereTheWavHasItAndThePictureLastsAsLong) {
  if (!host::FindProgram("ffmpeg") || !host::FindProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("beatflash-record-sync-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string video = (dir / "run.mp4").string(), wav = (dir / "run.wav").string();
  const std::vector<std::string> args = {"beatflash", "--quiet", "--record", video, "--wav", wav, "--record-size", "320x240"};
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(parsed.options) << parsed.message;
  ASSERT_EQ(host::RunShow(*parsed.options, &NoteProgram), 0);

  const std::string to_mono = " -ac 1 -ar " + std::to_string(kRate) + " -f s16le -";
  const auto in_wav = LoudSpan(Samples("ffmpeg -v error -i '" + wav + "'" + to_mono));
  const auto in_video = LoudSpan(Samples("ffmpeg -v error -i '" + video + "' -map 0:a" + to_mono));
  // Where the program played it (the square wave starts loud).
  EXPECT_NEAR(in_wav.first, kNoteOn * kRate, 48);
  EXPECT_NEAR(in_wav.second, kNoteOff * kRate, 48);
  // The video's sound against the WAV: well within a frame (685 samples at 70 Hz).
  EXPECT_NEAR(in_video.first, in_wav.first, 48);
  EXPECT_NEAR(in_video.second, in_wav.second, 48);
  EXPECT_NEAR(Duration(video, "v"), kRunEnd, 1.0 / 70);
  EXPECT_NEAR(Duration(video, "a"), kRunEnd, 1.0 / 70);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
