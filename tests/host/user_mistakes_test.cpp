// The executable's answer to a user's mistakes: one line that says what to
// do, exit code 2, and nothing of a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/beatflash_process.h"

namespace {

using testing_support::Outcome;

Outcome RunBeatflash(const std::string& arguments, const std::string& environment = "") {
  return testing_support::RunBeatflashProcess(environment, "--headless --quiet " + arguments);
}

TEST(UserMistakes, EachGivesOneLineAndExitCodeTwo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "beatflash-mistakes";
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "missing").string();
  struct Case {
    std::string arguments;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {"--fast", "unknown option --fast"},
           {"-ei ääniä", "go after --"},
           {"--until soon", "bad --until 'soon'"},
           {"--until", "--until needs a value"},
           {"--until 3 --until 4", "--until is given more than once"},
           {"--clock 7", "bad --clock"},
           {"--key 2:f13", "bad --key"},
           {"--record-size 1000x1001", "bad --record-size"},
           {"--gus-base 0x300", "bad --gus-base"},
           {"--record " + missing + "/show.mp4", "does not exist"},
           {"--record " + dir.string(), "is a folder"},
           {"--frames /dev/null", "is not a folder"},
           {"--screenshot 1=" + missing + "/shot.png", "does not exist"},
           {"--wav " + missing + "/sound.wav", "does not exist"},
           {"--dir " + missing, "is not a folder"}}) {
    const Outcome o = RunBeatflash(c.arguments);
    EXPECT_EQ(o.exit_code, 2) << c.arguments << "\n" << o.output;
    EXPECT_EQ(o.output.rfind("beatflash: ", 0), 0u) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.arguments << "\n" << o.output;
    EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << "one line: " << o.output;
  }
  std::filesystem::remove_all(dir);
}

TEST(UserMistakes, RecordingWithoutFfmpegNamesThePackage) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "beatflash-no-ffmpeg.mp4";
  const Outcome o = RunBeatflash("--record " + file.string(), "PATH=/nonexistent");
  EXPECT_EQ(o.exit_code, 2) << o.output;
  EXPECT_NE(o.output.find("install the ffmpeg package"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << o.output;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
