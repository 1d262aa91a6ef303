// The show is the same at any time of day: started so that the low word of
// the BIOS tick count wraps (once an hour) or the BIOS resets the count at
// midnight during a timed part, every part lasts as long and draws as many
// frames as at noon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"

namespace {

namespace fs = std::filesystem;

struct PartLength {
  std::string name;
  double seconds;
  int64_t frames;
};

std::vector<PartLength> PartsOfShowAt(const std::string& clock) {
  const fs::path report = fs::temp_directory_path() / ("beatflash_time_of_day_" + std::to_string(getpid()) + ".json");
  const std::string report_text = report.string();
  std::vector<const char*> args = {"beatflash", "--headless", "--quiet", "--clock", clock.c_str(),
                                   "--report", report_text.c_str()};
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  EXPECT_TRUE(parsed.options) << parsed.message;
  if (!parsed.options) return {};
  EXPECT_EQ(host::RunShow(*parsed.options), 0);
  const nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
  fs::remove(report);
  std::vector<PartLength> parts;
  for (const nlohmann::json& p : r["parts"]) {
    parts.push_back({p["name"].get<std::string>(), p["end"].get<double>() - p["start"].get<double>(),
                     p["frames"].get<int64_t>()});
  }
  return parts;
}

TEST(TimeOfDay, EveryPartLastsAsLongAsAtNoon) {
  const std::vector<PartLength> noon = PartsOfShowAt("12:00:00");
  ASSERT_EQ(noon.size(), 18u);
  struct Case {
    const char* clock;
    const char* what;
  };
  for (const Case& c : {Case{"00:59:42", "the hour in the credits"}, Case{"00:58:20", "the hour in the fire"},
                        Case{"23:58:50", "midnight in the greetings"},
                        Case{"23:59:00", "midnight in the rolling bars"}}) {
    const std::vector<PartLength> parts = PartsOfShowAt(c.clock);
    ASSERT_EQ(parts.size(), noon.size()) << c.clock;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].name, noon[i].name);
      EXPECT_NEAR(parts[i].seconds, noon[i].seconds, 1e-6) << parts[i].name << " at " << c.clock << ", " << c.what;
      EXPECT_EQ(parts[i].frames, noon[i].frames) << parts[i].name << " at " << c.clock << ", " << c.what;
    }
  }
}

}  // namespace
