// --music and the player's part of --report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frame/marker_tags.h"
#include "support/parse_command_line.h"
#include "host/run/music_report.h"
#include "host/cli/options.h"
#include "machine/machine.h"
#include "platform/marker.h"

namespace {

using testing_support::ParseCommandLine;

// The song file holds a single "x", so its acceptance rests on being a readable regular file and
// not on being a valid module. The process id in the folder name keeps parallel runs out of each
// other's files.
TEST(MusicOption, ReadableFileIsTakenAnythingElseIsOneLineAndCode2) {
  const auto dir = std::filesystem::temp_directory_path() / ("beatflash_music_option_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto song = dir / "song.s3m";
  std::ofstream(song) << "x";
  const auto ok = ParseCommandLine({"--music", song.c_str()});
  ASSERT_TRUE(ok.options);
  EXPECT_EQ(ok.options->music, song);
  const std::string missing = (dir / "missing.s3m").string();
  for (const auto& [bad, says] : std::vector<std::pair<std::string, std::string>>{
           {missing, "cannot read --music file '" + missing + "'"},
           {dir.string(), "--music '" + dir.string() + "' is not a regular file"}}) {
    const auto r = ParseCommandLine({"--music", bad.c_str()});
    EXPECT_FALSE(r.options) << bad;
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.message.find(says), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(MusicReport, FiguresAndOneTimelineEntryPerRowStart) {
  machine::Machine pc;
  // Moving the clock to 1.5 s first gives both row marks a time other than zero, which the
  // timeline check below can tell from a default.
  pc.BusyWaitUntil(machine::SecondsToUnits(1.5));
  MarkEvent(kRowStartMarker, 2, 7, 16);
  MarkEvent(0x0999, 1, 1, 1);  // not a row start
  MarkEvent(kRowStartMarker, 2, 7, 17);
  for (int i = 0; i < 5; ++i) MarkCount(kNoteStartMarker);
  MarkCount(kPatternChangeMarker);
  // A state marker reports its latest value and not a count or a sum: after 1 and then 2 the
  // report gives 2.
  MarkState(kOrderPositionMarker, 1);
  MarkState(kOrderPositionMarker, 2);
  EXPECT_EQ(host::MusicReport(pc.markers())["module_loaded"], false) << "nothing marked yet";
  MarkState(kModuleLoadedMarker, 1);
  const nlohmann::json r = host::MusicReport(pc.markers());
  EXPECT_EQ(r["module_loaded"], true);
  EXPECT_EQ(r["rows_played"], 2);
  EXPECT_EQ(r["notes_started"], 5);
  EXPECT_EQ(r["pattern_changes"], 1);
  EXPECT_EQ(r["final_order_position"], 2);
  ASSERT_EQ(r["rows"].size(), 2u);
  // A timeline entry is an array of the time in seconds followed by the mark's three values in
  // order, so the second row reads [1.5, 2, 7, 17].
  EXPECT_NEAR(r["rows"][0][0].get<double>(), 1.5, 1e-6);
  EXPECT_EQ(r["rows"][1][1], 2);
  EXPECT_EQ(r["rows"][1][2], 7);
  EXPECT_EQ(r["rows"][1][3], 17);
}

TEST(MusicReport, ARowMarkCostsNoVirtualTime) {
  machine::Machine pc;
  const machine::Time before = pc.now();
  MarkEvent(kRowStartMarker, 0, 0, 0);
  // Without this check the test would also pass if the mark were dropped, since that costs no time
  // either.
  EXPECT_EQ(pc.markers().events().size(), 1u);
  EXPECT_EQ(pc.now(), before);
}

}  // namespace
