// The executable's answer to a user's mistakes: one line that says what to
// do, exit code 2, and nothing of a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int exit_code = -1;
  std::string output;  // standard output and standard error
};

Outcome RunBeatflash(const std::string& arguments, const std::string& environment = "") {
  const std::string command =
      environment + " '" BEATFLASH_BINARY_DIR "/beatflash' " + " --headless --quiet " + arguments + " 2>&1";
  Outcome o;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) o.output += buf;
  const int status = pclose(p);
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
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
           {"--until soon", "--until: use a show time from 0 to 60:00"},
           {"--until", "--until needs a value"},
           {"--until 3 --until 4", "--until is given more than once"},
           {"--clock 7", "--clock: use a time of day"},
           {"--key 2:f13", "--key: use T:NAME"},
           {"--record-size 1000x1001", "--record-size: use WxH"},
           {"--gus-base 0x300", "--gus-base: use a port from 0x200 to 0x270"},
           {"--until " + std::string(310, '9'), "--until: use a show time"},
           {"--until 20000000000", "--until: use a show time"},
           {"--scale 2147483647", "--scale: use a whole number from 1 to 16"},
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
