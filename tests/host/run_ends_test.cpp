// Where a run ends: a key pressed at the program's first moment reaches it,
// --until 0 ends at 0, and a song longer than any show time stops at 60:00.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "support/s3m_builder.h"
#include "support/signal.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
  int exit_code = -1;
  double show_seconds = -1;
  double sound_seconds = -1;
  std::string errors;
};

// A run of the real program with `more` options, a report and a WAV.
Ended RunProgram(const fs::path& dir, std::vector<std::string> more) {
  const fs::path report = dir / "report.json", wav = dir / "sound.wav";
  fs::remove(report);
  fs::remove(wav);
  std::vector<std::string> words{"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--report",
                                 report.string()};
  words.insert(words.end(), more.begin(), more.end());
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  EXPECT_TRUE(parsed.options) << parsed.message;
  Ended e;
  if (!parsed.options) return e;
  testing::internal::CaptureStderr();
  e.exit_code = host::RunShow(*parsed.options);
  e.errors = testing::internal::GetCapturedStderr();
  std::ifstream in(report);
  if (in) e.show_seconds = nlohmann::json::parse(in)["show_seconds"].get<double>();
  const test::Wav sound = test::ReadWav(wav.string());
  if (sound.rate > 0) e.sound_seconds = static_cast<double>(sound.samples.size()) / 2 / sound.rate;
  return e;
}

TEST(RunEnds, AKeyAtTheFirstMomentReachesTheProgram) {
  const test::TempFolder folder("beatflash_run_ends_");
  const std::string wav = (folder.path() / "sound.wav").string();
  struct Case {
    std::vector<std::string> options;
  };
  for (const Case& c : std::vector<Case>{{{"--until", "0", "--wav", wav}},
                                         {{"--key", "0:esc", "--wav", wav}},
                                         {{"--key", "0:esc", "--until", "30", "--wav", wav}},
                                         {{"--until", "0", "--", "-ei", "ääniä"}}}) {
    const Ended e = RunProgram(folder.path(), c.options);
    EXPECT_EQ(e.exit_code, 0) << c.options[0] << " " << c.options[1] << "\n" << e.errors;
    // The program ends in its own keyboard handler, as soon as that is in.
    EXPECT_GE(e.show_seconds, 0) << c.options[1];
    EXPECT_LT(e.show_seconds, 0.001) << c.options[0] << " " << c.options[1];
    if (e.sound_seconds >= 0) {
      EXPECT_LT(e.sound_seconds, 0.001) << c.options[1];
    }
    EXPECT_EQ(e.errors, "") << c.options[1];
  }
}

TEST(RunEnds, PlayStopsASongThatOutlastsEveryShowTimeAt60Minutes) {
  const test::TempFolder folder("beatflash_run_ends_play_");
  // Speed 127 at tempo 1: about five minutes a row, thousands of hours a song.
  test::S3mModule m;
  m.speed = 127;
  m.tempo = 1;
  m.orders.assign(255, 0);
  m.instruments = {test::SampleOf(std::vector<uint8_t>(256, 0xC0))};
  std::vector<std::vector<test::Cell>> rows(64);
  rows[0].push_back(test::At(0).Play(test::Note(4, 0), 1));
  m.patterns = {test::PatternOf(test::PackRows(rows))};
  const fs::path song = folder.path() / "slow.s3m";
  const auto bytes = test::BuildS3m(m).bytes;
  std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  const Ended e = RunProgram(folder.path(), {"--play", song.string()});
  EXPECT_EQ(e.exit_code, 0) << e.errors;
  EXPECT_NEAR(e.show_seconds, host::kLongestShowTime, 0.01);
  EXPECT_EQ(e.errors, "beatflash: the song plays longer than 60:00; --play stopped it there\n");

  // --until ends it earlier, and then it is no cap that ends it.
  const Ended early = RunProgram(folder.path(), {"--play", song.string(), "--until", "2"});
  EXPECT_NEAR(early.show_seconds, 2.0, 0.01);
  EXPECT_EQ(early.errors, "");
}

}  // namespace
