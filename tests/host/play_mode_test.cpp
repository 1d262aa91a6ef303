// --play: a module played without the show, to its song's end, through the
// same loader, player and card as the show's music.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "host/run/terminal_viewer.h"
#include "player/watch_session.h"
#include "support/s3m_builder.h"
#include "support/watch_fakes.h"

namespace {

namespace fs = std::filesystem;
using test::At;
using test::Cell;

// Speed 6 at tempo 125: six ticks of 2982950 / 125 PIT counts a row.
constexpr double kRowSeconds = 6.0 * (2982950 / 125) / 1193182.0;

// The starting values show how far a run got: -1 means the command line was refused and nothing
// ran, and a null report means no report file could be opened.
struct Played {
  int exit_code = -1;
  nlohmann::json report;
};

class PlayMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("beatflash_play_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Goes the way a user's command does: the module is written to disk, real option words are
  // parsed, the show runs in this process and its report is read back. The file names are the same
  // on each call, so a second call in one test overwrites the first one's files. `args` points
  // into the path objects above it, which must outlive the parse.
  Played Play(const std::vector<uint8_t>& module, std::vector<const char*> more = {}) {
    const fs::path file = dir / "song.s3m";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(module.data()), module.size());
    const fs::path report = dir / "report.json", wav = dir / "song.wav";
    std::vector<const char*> args{"beatflash", "--quiet", "--play", file.c_str(), "--wav", wav.c_str(),
                                  "--report", report.c_str()};
    args.insert(args.end(), more.begin(), more.end());
    const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
    EXPECT_TRUE(parsed.options) << parsed.message;
    Played p;
    // A fatal ASSERT cannot be used in a function that returns a value, so this return keeps the
    // run from reading options that are not there.
    if (!parsed.options) return p;
    p.exit_code = host::RunShow(*parsed.options);
    std::ifstream in(report);
    if (in) p.report = nlohmann::json::parse(in);
    return p;
  }
  fs::path dir;
};

// `rows` rows with a note on the first and `last` on the last.
test::S3mPattern Rows(int rows, Cell last) {
  // `rows` must be at least 1, as front() and back() need an element. The note goes on channel 0
  // and `last` on channel 1, so they do not collide even when one row is both first and last.
  std::vector<std::vector<Cell>> given(static_cast<size_t>(rows));
  given.front().push_back(At(0).Play(test::Note(4, 0), 1));
  given.back().push_back(last);
  return test::PatternOf(test::PackRows(given));
}

// `orders` holds indexes into `patterns`, with 254 as a skip marker and 255 as the end of the
// list. The only instrument is a constant sample of 256 bytes.
test::S3mModule Song(std::vector<uint8_t> orders, std::vector<test::S3mPattern> patterns) {
  test::S3mModule m;
  m.orders = std::move(orders);
  m.instruments = {test::SampleOf(std::vector<uint8_t>(256, 0xC0))};
  m.patterns = std::move(patterns);
  return m;
}

// The song ends when the order list runs out or a jump leads to an order already played. What
// counts is the position in the list and not the pattern: {0, 0, 255} plays pattern 0 twice, while
// a jump from order 0 to itself ends the song after one pass.
TEST_F(PlayMode, EndsAtTheSongsEndAfterExactlyItsRows) {
  const Cell kNothing = At(1).Vol(32);
  const Cell kBreak = At(1).Fx('C', 0x00);     // on to the next order's first row
  const Cell kJumpBack = At(1).Fx('B', 0x00);  // back to order 0: played already
  const Cell kJumpOn = At(1).Fx('B', 0x02);
  struct Case {
    const char* what;
    test::S3mModule song;
    uint32_t rows;
    uint32_t empty_rows = 0;  // of orders without a pattern: played, silent, not decoded
  };
  // In the forward jump, order 0 plays 3 rows and goes to order 2 for 2 more, so the 64 rows of
  // order 1 are not among the 5. An order without a usable pattern takes the time of 64 rows but
  // reports none of them: 10 + 5 rows are listed while 79 row lengths pass, about 9.48 s.
  const std::vector<Case> cases{
      {"the order list runs out", Song({0, 1, 255}, {Rows(10, kBreak), Rows(64, kNothing)}), 10 + 64},
      {"past the list's last entry", Song({0, 1}, {Rows(10, kBreak), Rows(64, kNothing)}), 10 + 64},
      {"a jump back to a played order", Song({0, 1, 255}, {Rows(10, kBreak), Rows(20, kJumpBack)}), 10 + 20},
      {"a pattern repeated by the order list is played again", Song({0, 0, 255}, {Rows(5, kBreak)}), 5 + 5},
      {"skip markers are passed over", Song({0, 254, 1, 255}, {Rows(3, kBreak), Rows(4, kBreak)}), 3 + 4},
      {"a jump forward over an order", Song({0, 1, 2, 255}, {Rows(3, kJumpOn), Rows(64, kNothing), Rows(2, kBreak)}),
       3 + 2},
      {"a jump onto its own order", Song({0, 255}, {Rows(7, kJumpBack)}), 7},
      {"an order whose pattern is not stored plays on", Song({0, 1, 2, 255}, {Rows(10, kBreak), test::NoPattern(),
                                                                               Rows(5, kBreak)}), 10 + 5, 64},
      {"an order past the pattern count plays on", Song({0, 9, 1, 255}, {Rows(10, kBreak), Rows(5, kBreak)}), 10 + 5,
       64},
  };
  for (const Case& c : cases) {
    const Played p = Play(test::BuildS3m(c.song).bytes);
    EXPECT_EQ(p.exit_code, 0) << c.what;
    // The lookups below are on a const report, where a missing key must not be read, so the test
    // stops here without one.
    ASSERT_TRUE(p.report.contains("music")) << c.what;
    const nlohmann::json& music = p.report["music"];
    EXPECT_EQ(music["rows_played"], c.rows) << c.what;
    ASSERT_EQ(music["rows"].size(), c.rows) << c.what;
    // The run ends where the row after the last would start.
    const double first_row = music["rows"][0][0].get<double>();
    const double end = p.report["show_seconds"].get<double>();
    // Measuring from the first row leaves out the time before the music starts. The tolerance of 5
    // ms is far below a row's 120 ms, so a single row too many or too few fails.
    EXPECT_NEAR(end - first_row, (c.rows + c.empty_rows) * kRowSeconds, 0.005) << c.what;
  }
}

TEST_F(PlayMode, UntilEndsItEarlierAndABrokenFileIsNothingToPlay) {
  // 64 rows last about 7.7 s, so a stop at 2 s falls well inside the song.
  const auto song = test::BuildS3m(Song({0, 255}, {Rows(64, At(1).Vol(1))})).bytes;
  const Played early = Play(song, {"--until", "2"});
  EXPECT_EQ(early.exit_code, 0);
  EXPECT_NEAR(early.report["show_seconds"].get<double>(), 2.0, 0.1);
  EXPECT_LT(early.report["music"]["rows_played"].get<int>(), 64);

  // A module cut off after 200 bytes, 4000 equal bytes without a module's structure, and an empty
  // file. The first needs the built song to be at least 200 bytes long.
  for (const std::vector<uint8_t>& broken : {std::vector<uint8_t>(song.begin(), song.begin() + 200),
                                             std::vector<uint8_t>(4000, 0x5A), std::vector<uint8_t>{}}) {
    // Only one capture of standard error can be active, so each pass must collect its text before
    // the next one starts.
    testing::internal::CaptureStderr();
    const Played p = Play(broken);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.exit_code, 2) << broken.size();
    EXPECT_NE(errors.find("; nothing to play\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runs without music"), std::string::npos) << errors;
    // The report is still written when the run ends with code 2, and it says that no row was
    // played.
    EXPECT_EQ(p.report["music"]["rows_played"], 0);
  }
}

TEST_F(PlayMode, HeardInRealTimeItPausesSeeksAndEndsOnItsKeys) {
  // Four patterns of 64 rows: about 31 s of song. Right at 1 s, a pause of
  // a second at 12 s, q at 14 s.
  const Cell kNothing = At(1).Vol(32);
  const std::vector<test::S3mPattern> patterns(4, Rows(64, kNothing));
  const fs::path file = dir / "long.s3m";
  const auto song = test::BuildS3m(Song({0, 1, 2, 3, 255}, patterns)).bytes;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), song.size());
  const fs::path report = dir / "report.json";
  const char* args[] = {"beatflash", "--quiet", "--play", file.c_str(), "--report", report.c_str()};
  // The count must match the length of `args`, as no terminating null pointer is there to stop at.
  const host::ParseResult parsed = host::ParseOptions(6, args);
  ASSERT_TRUE(parsed.options) << parsed.message;

  using player::Control;
  testing_support::FakeClock clock;
  testing_support::FakeSound sound(clock);
  // The sound and the keys share one clock, so key times and played time cannot drift apart. A -1
  // leaves a trigger unused: the second kPause is tied to one second of pause, not to a show time,
  // because the show time stands still while paused.
  testing_support::FakeViewer keys(clock, 0.0,
                                   {{Control::kForward, 1.0, -1}, {Control::kPause, 12.0, -1},
                                    {Control::kPause, -1, 1.0}, {Control::kEnd, 14.0, -1}});
  keys.pictures_ = false;  // as the terminal shows it
  // Holds plain pointers, so the three fakes must outlive the RunShow call.
  const player::WatchDevices devices{&keys, &sound, &clock};
  ASSERT_EQ(host::RunShow(*parsed.options, nullptr, nullptr, &devices), 0);
  std::ifstream in(report);
  const nlohmann::json r = nlohmann::json::parse(in);
  EXPECT_NEAR(r["show_seconds"].get<double>(), 14.0, 0.1);
  EXPECT_EQ(r["window"]["seeks"], 1);
  EXPECT_NEAR(r["window"]["paused_seconds"].get<double>(), 1.0, 0.02);
  // The status shows the song's length: the player surveyed it to its end.
  EXPECT_NEAR(keys.bar_.total, 4 * 64 * kRowSeconds, 0.2);
  EXPECT_EQ(keys.shown_, 0u) << "no picture for a face without one";
  EXPECT_EQ(keys.bar_.time_text.substr(0, 4), "0:14") << "the time kept up without pictures";
  const std::string& time = keys.bar_.time_text;  // 256 rows of 0.12 s
  // The last 7 characters are compared. A text shorter than that makes substr throw, which also
  // fails the test.
  EXPECT_EQ(time.substr(time.size() - 7), " / 0:30") << time;
}

// Esc is both a control and the first byte of an arrow key's sequence, so a sequence has to be
// recognised whole before a lone Esc can mean the end. Ctrl+Right starts with Esc and finishes
// with the same C as Right, yet must give neither kEnd nor kForward. Unknown keys give nothing.
TEST(TerminalKeys, SpaceArrowsQAndEscAloneAreTheControls) {
  using player::Control;
  struct Case {
    std::string typed;
    std::vector<Control> controls;
  };
  for (const Case& c : std::vector<Case>{
           {" ", {Control::kPause}},
           {"\x1b[C\x1b[D", {Control::kForward, Control::kBack}},
           {"\x1bOC", {Control::kForward}},  // the application cursor mode
           {"q", {Control::kEnd}},
           {"Q", {Control::kEnd}},
           {"\x1b", {Control::kEnd}},
           {"\x1b[1;5C", {}},  // Ctrl+Right: not a control here
           {"x\x1b[A", {}},
       }) {
    // A failure shows the length and not the text, which may hold raw escape bytes.
    EXPECT_EQ(host::TerminalControls(c.typed), c.controls) << c.typed.size();
  }
}

TEST_F(PlayMode, OptionsItRefuses) {
  const std::string fifo = (dir / "fifo").string();
  // Opening a FIFO for reading normally waits for a writer, so the kind of file must be checked
  // before it is opened, or this case would hang. TearDown removes it with the folder.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<const char*> args;
    std::string says;
  };
  // The last row names the same existing file twice, so the refusal comes from the pair of options
  // and not from a missing file.
  for (const Case& c : std::vector<Case>{
           {{"--play", fifo.c_str()}, "beatflash: --play '" + fifo + "' is not a regular file"},
           {{"--play", "/nonexistent/x.s3m"}, "beatflash: cannot read --play file '/nonexistent/x.s3m'"},
           {{"--play", "/etc/hostname", "--music", "/etc/hostname"}, "beatflash: --play and --music exclude each other"},
       }) {
    std::vector<const char*> args{"beatflash"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const host::ParseResult r = host::ParseOptions(static_cast<int>(args.size()), args.data());
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.message.rfind(c.says, 0), 0u) << r.message;
  }
}

}  // namespace
