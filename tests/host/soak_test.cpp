// The whole show with each module of the modules folder as its music, and
// with broken copies of one of them: every run ends with exit code 0 and a
// complete report. Bounded to a few seconds of show each; the full soak,
// every module to the end, is scripts/soak-modules.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "support/modules_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSecondsEach = 8;  // past the loader and into the first parts

fs::path OutputDir() {
  const fs::path dir = fs::path(BEATFLASH_BINARY_DIR) / "test_output" / "soak";
  fs::create_directories(dir);
  return dir;
}

// Runs the show to kSecondsEach with `music` and returns its report.
nlohmann::json RunWith(const fs::path& music) {
  host::Options o;
  o.headless = true;
  o.quiet = true;
  o.music = music;
  o.until_seconds = kSecondsEach;
  o.report = OutputDir() / (music.filename().string() + ".json");
  EXPECT_EQ(host::RunShow(o), 0) << music;
  std::ifstream in(*o.report);
  return nlohmann::json::parse(in, nullptr, false);
}

void ExpectCompleteReport(const nlohmann::json& r, const fs::path& music) {
  ASSERT_TRUE(r.is_object()) << music << ": the report is not JSON";
  EXPECT_EQ(r.value("exit_code", -1), 0) << music;
  EXPECT_GE(r.value("show_seconds", 0.0), kSecondsEach) << music;
  ASSERT_TRUE(r.contains("parts") && r["parts"].is_array() && !r["parts"].empty()) << music;
  for (const nlohmann::json& part : r["parts"]) {
    EXPECT_TRUE(part.contains("name") && part.contains("start") && part.contains("end")) << music << " " << part;
  }
  ASSERT_TRUE(r.contains("music") && r["music"].is_object()) << music;
  EXPECT_TRUE(r.contains("gf1") && r.contains("timer")) << music;
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Soak, EveryModulePlaysInTheShow) {
  const std::vector<fs::path> files = test::SharedModules();
  if (files.empty()) GTEST_SKIP() << test::NoSharedModules();
  for (const fs::path& file : files) {
    const nlohmann::json r = RunWith(file);
    ExpectCompleteReport(r, file);
    EXPECT_TRUE(r["music"].value("module_loaded", false)) << file;
    EXPECT_GT(r["music"].value("notes_started", 0), 0) << file;
  }
}

TEST(Soak, BrokenCopiesOfAModuleEndTheShowCleanly) {
  const std::vector<fs::path> files = test::SharedModules();
  if (files.empty()) GTEST_SKIP() << test::NoSharedModules();
  const std::vector<uint8_t> whole = ReadAll(files.front());
  ASSERT_GT(whole.size(), 4096u);
  std::vector<std::vector<uint8_t>> copies;
  for (size_t cut : {size_t{0}, size_t{50}, size_t{1024}, whole.size() / 2, whole.size() - 1}) {
    copies.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  // Bytes flipped at fixed places through the header, the tables and the data.
  std::vector<uint8_t> flipped = whole;
  for (size_t at = 13; at < flipped.size(); at = at * 3 + 7) flipped[at] ^= 0xA5;
  copies.push_back(flipped);
  for (size_t i = 0; i < copies.size(); ++i) {
    const fs::path copy = OutputDir() / ("broken_" + std::to_string(i) + ".s3m");
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(copies[i].data()), static_cast<std::streamsize>(copies[i].size()));
    ExpectCompleteReport(RunWith(copy), copy);
  }
}

}  // namespace
