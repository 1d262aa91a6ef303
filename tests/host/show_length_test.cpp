// The progress bar's total, known before the run: the part sequence's length
// against what whole runs measure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "host/cp437.h"
#include "host/options.h"
#include "host/progress.h"
#include "host/show.h"

namespace {

double MeasuredShowSeconds(std::vector<const char*> words) {
  const auto report = std::filesystem::temp_directory_path() / ("beatflash_length_" + std::to_string(::getpid()));
  std::vector<const char*> args{"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--report", report.c_str(), "--"};
  args.insert(args.end(), words.begin(), words.end());
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  EXPECT_TRUE(parsed.options) << parsed.message;
  if (!parsed.options) return 0;
  EXPECT_EQ(host::RunShow(*parsed.options), 0);
  std::ifstream in(report);
  const double seconds = nlohmann::json::parse(in)["show_seconds"].get<double>();
  std::filesystem::remove(report);
  return seconds;
}

TEST(ShowLength, TheSequenceLengthIsTheWholeRunLessItsDrawingTime) {
  struct Case {
    std::vector<const char*> words;
  };
  for (const Case& c : std::vector<Case>{{{}}, {{"-hidepart", "vault"}}, {{"-ei", "ääniä"}}}) {
    std::vector<std::string> dos_words;
    for (const char* w : c.words) dos_words.push_back(host::ToCodePage437(w));
    const double expected = host::ExpectedShowSeconds(dos_words, std::nullopt);
    const double measured = MeasuredShowSeconds(c.words);
    // The waits are the run; drawing between them and the music start-up add
    // a little on top.
    EXPECT_LE(expected, measured) << (c.words.empty() ? "" : c.words[0]);
    EXPECT_GT(expected, measured * 0.98) << (c.words.empty() ? "" : c.words[0]);
  }
  const double hidden = host::ExpectedShowSeconds({"-hidepart", "vault"}, std::nullopt);
  const double normal = host::ExpectedShowSeconds({}, std::nullopt);
  EXPECT_NEAR(hidden - normal, 2096 / 59.94 - 7.65, 0.01);  // the hidden part's frames replace the caption
  EXPECT_EQ(host::ExpectedShowSeconds({"-hidepart"}, std::nullopt), normal);
  EXPECT_EQ(host::ExpectedShowSeconds({"-hidepart", "Vault"}, std::nullopt), normal);
  EXPECT_EQ(host::ExpectedShowSeconds({}, 30.0), 30.0);
  EXPECT_EQ(host::ExpectedShowSeconds({}, 1000.0), normal);
}

}  // namespace

namespace {

TEST(PlayStatus, TheLastRowThePlayerStartedAndTheTime) {
  machine::MarkerLog markers;
  EXPECT_EQ(host::PlayStatusLine(markers, 0.5, 1.0).rfind("before the first row  time 0:00.5", 0), 0u);
  markers.Event(0x0501, 2, 7, 16, 0);
  markers.Event(0x0999, 9, 9, 9, 0);  // not a row start
  EXPECT_EQ(host::PlayStatusLine(markers, 83.25, 41.625), "order 2  pattern 7  row 16  time 1:23.2  2.0x real time");
}

}  // namespace
