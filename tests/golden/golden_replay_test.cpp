// The golden replay: whole headless shows with a fixed start clock, each
// summarised as a small text file kept beside this test (every part's start,
// end and frames, the player's figures, a hash of the row timeline, of every
// 100th picture and of the last, and of the WAV). A change that should leave
// the show as it is must leave these files as they are.
//
// A change meant to alter the show writes them again, on purpose:
//   BEATFLASH_GOLDEN_UPDATE=1 build/test_golden     (or scripts/update-golden.sh)
// and commits them on their own with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "machine/machine.h"
#include "player/inside_view/inside_view.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPictureEvery = 100;

// FNV-1a, 64 bits: stable across hosts and builds, enough to notice a change.
struct Hash {
  uint64_t h = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
  }
};

std::string PictureHash(const machine::Frame& f) {
  Hash h;
  h.Add(&f.width, sizeof f.width);
  h.Add(&f.height, sizeof f.height);
  for (uint32_t p : f.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    h.Add(rgb, 3);
  }
  return h.Hex();
}

// Composes every 100th picture and, from `last_from` on, every picture (the
// show's last frame is the one the golden file recorded, or a later one).
class PictureHashes final : public machine::FrameSink {
 public:
  explicit PictureHashes(uint64_t last_from) : last_from_(last_from) {}

  bool WantsPicture(machine::Time, machine::Time) override { return Wanted(next_); }
  void OnFrame(const machine::Frame& frame) override {
    if (frame.number != next_) numbering_broken_ = true;
    next_ = frame.number + 1;
    if (frame.pixels.empty()) {
      last_.clear();
      return;
    }
    last_ = std::to_string(frame.number) + " " + std::to_string(frame.width) + "x" +
            std::to_string(frame.height) + " " + PictureHash(frame);
    if (frame.number % kPictureEvery == 0) lines_.push_back("picture " + last_);
  }

  bool numbering_broken() const { return numbering_broken_; }
  uint64_t frames() const { return next_; }
  const std::vector<std::string>& lines() const { return lines_; }
  // The last frame's line, or a note that it was not composed.
  std::string last() const { return last_.empty() ? "not composed" : last_; }

 private:
  bool Wanted(uint64_t number) const { return number % kPictureEvery == 0 || number >= last_from_; }

  uint64_t last_from_;
  uint64_t next_ = 0;
  bool numbering_broken_ = false;
  std::vector<std::string> lines_;
  std::string last_;
};

std::string Seconds(const nlohmann::json& v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", v.get<double>());
  return text;
}

std::string FileHash(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Hash h;
  h.Add(bytes.data(), bytes.size());
  return std::to_string(bytes.size()) + " " + h.Hex();
}

struct Replay {
  const char* name;          // the golden file is tests/golden/<name>.txt
  std::vector<const char*> words;  // the DOS command line
  bool wav;                  // record the sound (the card then mixes it)
};

void PrintTo(const Replay& replay, std::ostream* os) { *os << replay.name; }

fs::path GoldenFile(const std::string& name) {
  return fs::path(BEATFLASH_SOURCE_DIR) / "tests" / "golden" / (name + ".txt");
}

bool Updating() {
  const char* v = std::getenv("BEATFLASH_GOLDEN_UPDATE");
  return v && *v && std::string(v) != "0";
}

// The frame number of the "last" line of a golden file; 0 (compose every
// picture) when there is none.
uint64_t RecordedLastFrame(const std::string& name) {
  std::ifstream in(GoldenFile(name));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("last ", 0) == 0) return std::strtoull(line.c_str() + 5, nullptr, 10);
  }
  return 0;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The inside view drawn at every picture the hashes take, with the machine
// prepared for it: what the view does must not move the show.
class ViewBesideHashes final : public machine::FrameSink {
 public:
  explicit ViewBesideHashes(PictureHashes& hashes) : hashes_(hashes) {}
  bool WantsPicture(machine::Time start, machine::Time period) override { return hashes_.WantsPicture(start, period); }
  void OnFrame(const machine::Frame& frame) override {
    hashes_.OnFrame(frame);
    if (frame.pixels.empty()) return;
    view_.Draw(machine::Machine::Current(), frame);
    voices_seen_ = std::max(voices_seen_, view_.model().voices.size());
    rows_seen_ = rows_seen_ || view_.model().pattern.known;
  }
  size_t voices_seen() const { return voices_seen_; }
  bool rows_seen() const { return rows_seen_; }

 private:
  PictureHashes& hashes_;
  player::InsideView view_{"musiikki.s3m"};
  size_t voices_seen_ = 0;
  bool rows_seen_ = false;
};

// Runs the show as the command line would and writes its summary; with
// `view`, the inside view watches it.
std::string Summarise(const Replay& replay, uint64_t last_from, bool view = false) {
  const fs::path dir = fs::temp_directory_path() / ("beatflash_golden_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string report = (dir / "report.json").string();
  const std::string wav = (dir / "sound.wav").string();
  std::vector<const char*> args = {"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--report",
                                   report.c_str()};
  if (replay.wav) {
    args.push_back("--wav");
    args.push_back(wav.c_str());
  }
  if (!replay.words.empty()) {
    args.push_back("--");
    args.insert(args.end(), replay.words.begin(), replay.words.end());
  }
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  if (!parsed.options) return "options refused: " + parsed.message;

  PictureHashes pictures(last_from);
  ViewBesideHashes viewed(pictures);
  host::Options options = *parsed.options;
  options.record_view = view;  // the machine keeps what the view reads, as for --record-view
  const int exit_code = host::RunShow(options, nullptr, view ? static_cast<machine::FrameSink*>(&viewed) : &pictures);
  if (view && (viewed.voices_seen() == 0 || !viewed.rows_seen())) return "the view saw no voices or rows";
  const nlohmann::json r = nlohmann::json::parse(std::ifstream(report));

  std::ostringstream out;
  out << "# beatflash --headless --clock 12:00:00" << (replay.wav ? " --wav" : "");
  if (!replay.words.empty()) {
    out << " --";
    for (const char* w : replay.words) out << " " << w;
  }
  out << "\n";
  out << "exit " << exit_code << "\n";
  out << "show_seconds " << Seconds(r["show_seconds"]) << "\n";
  for (const nlohmann::json& p : r["parts"]) {
    out << "part " << p["name"].get<std::string>() << " " << Seconds(p["start"]) << " " << Seconds(p["end"]) << " "
        << p["frames"].get<int64_t>() << (p["complete"].get<bool>() ? "" : " cut") << "\n";
  }
  const nlohmann::json& m = r["music"];
  out << "music loaded " << m["module_loaded"].get<bool>() << " rows " << m["rows_played"] << " notes "
      << m["notes_started"] << " pattern_changes " << m["pattern_changes"] << " final_order "
      << m["final_order_position"] << "\n";
  Hash rows;
  rows.Add(m["rows"].dump());
  out << "row_timeline " << m["rows"].size() << " " << rows.Hex() << "\n";
  out << "frames " << pictures.frames() << (pictures.numbering_broken() ? " numbering broken" : "") << "\n";
  for (const std::string& line : pictures.lines()) out << line << "\n";
  out << "last " << pictures.last() << "\n";
  if (replay.wav) out << "wav " << FileHash(wav) << "\n";
  fs::remove_all(dir);
  return out.str();
}

// Without the wav line: what a run that takes no sound must match.
std::string WithoutWav(const std::string& summary) {
  std::istringstream in(summary);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("wav ", 0) == 0) continue;
    if (line.rfind("# ", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that differ, golden first, at most a screenful; empty when equal.
std::string Differences(const std::string& golden, const std::string& now) {
  const std::vector<std::string> a = Lines(golden), b = Lines(now);
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 12; ++i) {
    const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
    if (x == y) continue;
    out += "  line " + std::to_string(i + 1) + "\n    golden: " + x + "\n    now:    " + y + "\n";
    ++shown;
  }
  return out;
}

class GoldenReplay : public testing::TestWithParam<Replay> {};

TEST_P(GoldenReplay, MatchesItsGoldenFile) {
  const Replay& replay = GetParam();
  if (Updating()) {
    const std::string summary = Summarise(replay, 0);
    std::ofstream(GoldenFile(replay.name)) << summary;
    std::printf("wrote %s\n", GoldenFile(replay.name).c_str());
    return;
  }
  const std::string golden = ReadFile(GoldenFile(replay.name));
  ASSERT_FALSE(golden.empty()) << GoldenFile(replay.name) << " is missing; write it with BEATFLASH_GOLDEN_UPDATE=1";
  const std::string summary = Summarise(replay, RecordedLastFrame(replay.name));
  const std::string changed = Differences(golden, summary);
  EXPECT_TRUE(changed.empty()) << "the show changed; if that is meant, write the golden files again "
                                  "(scripts/update-golden.sh) in a commit of their own\n"
                               << changed;
  if (replay.wav) {
    // The card keeps its voices in step without mixing when no one takes
    // the sound: everything but the sound itself must be the same.
    Replay silent = replay;
    silent.wav = false;
    const std::string differs = Differences(WithoutWav(summary), WithoutWav(Summarise(silent, RecordedLastFrame(replay.name))));
    EXPECT_TRUE(differs.empty()) << "the show differs when the sound is not taken\n" << differs;
  }
}

// The inside view only reads: with it watching, the frames and the sound
// are those of the golden file, bit for bit.
TEST(GoldenReplayWithView, ShowSongMatchesItsGoldenFile) {
  if (Updating()) GTEST_SKIP() << "the golden files are being written";
  const Replay replay{"show_song", {}, true};
  const std::string golden = ReadFile(GoldenFile(replay.name));
  ASSERT_FALSE(golden.empty());
  const std::string changed = Differences(golden, Summarise(replay, RecordedLastFrame(replay.name), true));
  EXPECT_TRUE(changed.empty()) << "the show changed with the inside view watching\n" << changed;
}

INSTANTIATE_TEST_SUITE_P(Shows, GoldenReplay,
                         testing::Values(Replay{"show_song", {}, true},
                                         Replay{"show_without_music", {"-ei", "ääniä"}, true},
                                         Replay{"show_hidden_part", {"-hidepart", "vault"}, false}),
                         [](const testing::TestParamInfo<Replay>& p) { return std::string(p.param.name); });

}  // namespace
