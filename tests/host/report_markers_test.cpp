// The report takes the player's and the timer service's figures from the
// program's markers alone: after a run they agree with the program's own
// counters, with music and without.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "music/module.h"
#include "music/player_state.h"
#include "timer/timer_service.h"

namespace {

namespace fs = std::filesystem;

// Each run happens inside the test process, so the globals Module, Player and TimerService still
// hold that run's counts when its report is read back. The figures must be compared before the
// next case runs the program again.
nlohmann::json RunAndReport(const std::string& name, std::vector<std::string> words) {
  const fs::path dir = fs::path(BEATFLASH_BINARY_DIR) / "test_output" / "report_markers";
  fs::create_directories(dir);
  host::Options o;
  o.headless = true;
  o.quiet = true;
  o.dos_dir = fs::path(BEATFLASH_BINARY_DIR) / "assets";  // the bundled song
  o.until_seconds = 20;  // past the loader, a few parts and many rows
  o.words = std::move(words);
  o.report = dir / (name + ".json");
  EXPECT_EQ(host::RunShow(o), 0);
  std::ifstream in(*o.report);
  // With exceptions off, a missing or malformed report comes back as a discarded value, which the
  // caller's is_object check catches.
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(ReportMarkers, FiguresAgreeWithTheProgramsOwnCounters) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    bool music;
  };
  for (const Case& c : {Case{"music", {}, true}, Case{"silent", {"-ei", "ääniä"}, false}}) {
    SCOPED_TRACE(c.name);
    const nlohmann::json r = RunAndReport(c.name, c.words);
    ASSERT_TRUE(r.is_object());
    const nlohmann::json& m = r["music"];
    EXPECT_EQ(m["module_loaded"], Module.Loaded);
    // Agreement alone would also pass if both sides were wrong, so the case pins the expected
    // value too.
    EXPECT_EQ(m["module_loaded"], c.music);
    EXPECT_EQ(m["rows_played"], Player.Stats.RowsPlayed);
    EXPECT_EQ(m["notes_started"], Player.Stats.NotesStarted);
    EXPECT_EQ(m["pattern_changes"], Player.Stats.PatternChanges);
    EXPECT_EQ(m["final_order_position"], Player.OrderPos);
    const nlohmann::json& t = r["timer"];
    // A wrong size must stop the test here, since the loop below indexes every slot.
    ASSERT_EQ(t["interrupts"].size(), kTimerSlots);
    for (uint8_t s = 0; s < kTimerSlots; ++s) EXPECT_EQ(t["interrupts"][s], TimerService.Stats.Interrupts[s]) << int{s};
    EXPECT_EQ(t["busy_retries"], TimerService.Stats.BusyRetries);
    // Zeros on both sides would agree, so the run with music must also show real activity.
    if (c.music) {
      EXPECT_GT(Player.Stats.NotesStarted, 20u);
      EXPECT_GT(Player.Stats.PatternChanges, 0u);
      // Over 20 seconds this asks for more than 50 flashes a second.
      EXPECT_GT(t["flashes"].get<uint64_t>(), 1000u) << "about one a frame";
      EXPECT_FALSE(t["bios_tick_hz"].is_null());
    } else {
      EXPECT_EQ(t["flashes"], 0);
      EXPECT_TRUE(t["bios_tick_hz"].is_null()) << "no service, no rate of its own";
    }
  }
}

}  // namespace
