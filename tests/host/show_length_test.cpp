// The progress bar's total, known before the run: the part sequence's length
// against what whole runs measure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "player/cp437.h"
#include "host/cli/options.h"
#include "host/run/progress.h"
#include "host/run/show.h"

namespace {

nlohmann::json WholeRunReport(const std::vector<const char*>& words) {
  const auto report = std::filesystem::temp_directory_path() / ("beatflash_length_" + std::to_string(::getpid()));
  std::vector<const char*> args{"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--report", report.c_str(), "--"};
  args.insert(args.end(), words.begin(), words.end());
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  EXPECT_TRUE(parsed.options) << parsed.message;
  if (!parsed.options) return {};
  EXPECT_EQ(host::RunShow(*parsed.options), 0);
  std::ifstream in(report);
  nlohmann::json r = nlohmann::json::parse(in);
  std::filesystem::remove(report);
  return r;
}

// Each part's waits are its run; drawing between them adds a little on top
// (a quarter of a second at most, in the dot-grid parts), and the whole run
// has the music start-up before the first part. The bounds catch a part
// whose length changed by a handful of ticks.
TEST(ShowLength, EachPartLastsItsWaitsAndTheWholeRunTheirSum) {
  for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{{}, {"-hidepart", "vault"}, {"-ei", "ääniä"}}) {
    const std::string what = words.empty() ? "no words" : words[0];
    std::vector<std::string> dos_words;
    for (const char* w : words) dos_words.push_back(player::ToCodePage437(w));
    const std::vector<PartLength> table = PartSequenceLengths(dos_words.size() > 0 ? dos_words[0] : "",
                                                              dos_words.size() > 1 ? dos_words[1] : "");
    const nlohmann::json report = WholeRunReport(words);
    ASSERT_EQ(report["parts"].size(), table.size()) << what;
    for (size_t i = 0; i < table.size(); ++i) {
      const nlohmann::json& part = report["parts"][i];
      EXPECT_EQ(part["name"], table[i].Name) << what;
      const double measured = part["end"].get<double>() - part["start"].get<double>();
      const double expected = host::LengthSeconds(table[i].Length);
      // A text part's schedule moves on a tick early after each line it writes.
      EXPECT_GE(measured, expected - 0.06) << what << " " << table[i].Name;
      EXPECT_LE(measured, expected + 0.3) << what << " " << table[i].Name;
    }
    const double whole = report["show_seconds"].get<double>();
    const double expected = host::ExpectedShowSeconds(dos_words, std::nullopt);
    EXPECT_LE(expected, whole) << what;
    EXPECT_GT(expected, whole * 0.98) << what;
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
