// Files the run reads: --music and the DOS folder. An input that is not a
// regular file is refused at once (a FIFO would hold the run forever), and
// the program sees only regular files inside its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Standard error of a headless run. It is cut off after a minute: a run
// that waits on a FIFO fails the test instead of hanging it.
test::CommandOutcome RunBeatflash(const std::string& arguments) {
  return test::RunCommand("timeout 60 '" BEATFLASH_BINARY_DIR "/beatflash' --headless --quiet --clock 12:00:00 " +
                          arguments + " 2>&1 >/dev/null");
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "dos");
    // The first 100 bytes of the show's song: a module cut short, which the
    // run reports on standard error and then plays without music.
    std::ifstream song(BEATFLASH_BINARY_DIR "/assets/musiikki.s3m", std::ios::binary);
    std::string head(100, '\0');
    song.read(head.data(), 100);
    std::ofstream(root / "cut.s3m", std::ios::binary) << head;
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  }
  test::TempFolder folder{"beatflash_inputs_"};
  const fs::path root = folder.path();
};

TEST_F(InputFiles, MusicThatIsNotARegularFileIsRefusedAtOnce) {
  fs::create_symlink(root / "fifo", root / "fifo-link");
  std::ofstream(root / "huge.s3m").close();
  fs::resize_file(root / "huge.s3m", (64u << 20) + 1);  // sparse: no disk space taken
  struct Case {
    std::string music;
    std::string first_words;
  };
  for (const Case& c : std::vector<Case>{
           {(root / "fifo").string(), "beatflash: --music '" + (root / "fifo").string() + "' is not a regular file"},
           {(root / "fifo-link").string(), "beatflash: --music '" + (root / "fifo-link").string() + "' is not a regular file"},
           {"/dev/zero", "beatflash: --music '/dev/zero' is not a regular file"},
           {root.string(), "beatflash: --music '" + root.string() + "' is not a regular file"},
           {(root / "missing.s3m").string(), "beatflash: cannot read --music file '" + (root / "missing.s3m").string() + "'"},
           {(root / "huge.s3m").string(),
            "beatflash: --music file '" + (root / "huge.s3m").string() + "' is larger than 64 MB"},
       }) {
    const test::CommandOutcome o = RunBeatflash("--until 1 --music " + Quoted(c.music));
    EXPECT_EQ(o.exit_code, 2) << c.music << "\n" << o.output;
    EXPECT_EQ(o.output.rfind(c.first_words, 0), 0u) << o.output;
    EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
  }
}

TEST_F(InputFiles, MusicThatIsNoModuleIsSaidSoAndTheShowRunsOn) {
  std::ofstream(root / "empty.s3m");
  std::ofstream(root / "text.s3m") << "a text, not a song\n";
  for (const fs::path& music : {root / "empty.s3m", root / "text.s3m", fs::path("/proc/self/status")}) {
    const test::CommandOutcome o = RunBeatflash("--until 1 --music " + Quoted(music));
    EXPECT_EQ(o.exit_code, 0) << music << "\n" << o.output;
    EXPECT_EQ(o.output, "beatflash: music module 'musiikki.s3m' is not an S3M module; the show runs without music\n")
        << music;
  }
}

TEST_F(InputFiles, TheProgramSeesOnlyRegularFilesInsideItsFolder) {
  const fs::path dos = root / "dos";
  const fs::path song = dos / "musiikki.s3m";
  const std::string kCutShort = "beatflash: music module 'musiikki.s3m' is cut short";
  struct Case {
    const char* what;
    std::function<void()> set_up;
    bool module_loaded;       // false: the folder's cut-short file was read
    std::string first_words;  // of standard error, "" for none
  };
  const std::vector<Case> cases{
      {"an empty folder: the show's own song", [] {}, true, ""},
      {"the folder's own file wins", [&] { fs::copy_file(root / "cut.s3m", song); }, false, kCutShort},
      {"a link inside the folder is followed", [&] {
         fs::copy_file(root / "cut.s3m", dos / "real.s3m");
         fs::create_symlink("real.s3m", song);
       }, false, kCutShort},
      {"a link out of the folder is not", [&] { fs::create_symlink(root / "cut.s3m", song); }, true, ""},
      {"a FIFO in the folder is not", [&] { ASSERT_EQ(::mkfifo(song.c_str(), 0600), 0); }, true, ""},
      {"a link to a FIFO outside is not", [&] { fs::create_symlink(root / "fifo", song); }, true, ""},
      {"a folder of that name is not", [&] { fs::create_directory(song); }, true, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(dos);
    fs::create_directories(dos);
    c.set_up();
    const fs::path report = root / "report.json";
    const test::CommandOutcome o = RunBeatflash("--until 1 --dir " + Quoted(dos) + " --report " + Quoted(report));
    EXPECT_EQ(o.exit_code, 0) << c.what << "\n" << o.output;
    if (c.first_words.empty()) {
      EXPECT_EQ(o.output, "") << c.what;
    } else {
      EXPECT_EQ(o.output.rfind(c.first_words, 0), 0u) << c.what << "\n" << o.output;
    }
    std::ifstream in(report);
    ASSERT_TRUE(in) << c.what;
    EXPECT_EQ(nlohmann::json::parse(in)["music"]["module_loaded"], c.module_loaded) << c.what;
  }
}

}  // namespace
