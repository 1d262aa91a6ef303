/*
 * Checks which output paths are refused before a run, and how Ctrl+C reaches the emulated machine.
 * The path functions return an optional text, where no value means the path is fine, and are tried
 * against real files and links in a temporary folder that carries the process id. The stop test
 * raises a real SIGINT in the test process and follows it through the stop flag to the keyboard
 * and the scheduler, so its steps must stay in order.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host/cli/output_paths.h"
#include "host/run/stop_request.h"

namespace {

TEST(OutputPaths, MissingFoldersAndFoldersInPlaceOfFilesAreRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("beatflash-output-paths-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path plain_file = dir / "plain.txt";
  std::ofstream(plain_file) << "x";

  EXPECT_FALSE(host::FolderProblem(dir));
  EXPECT_FALSE(host::OutputFileProblem(dir / "new.mp4"));
  EXPECT_FALSE(host::OutputFileProblem(plain_file));  // overwritten
  // A bare name has an empty parent path, which must count as the current folder and not as a
  // missing one.
  EXPECT_FALSE(host::OutputFileProblem("relative.mp4"));

  struct Case {
    std::filesystem::path file;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{{dir / "missing" / "x.mp4", "does not exist"},
                                         {dir, "is a folder"},
                                         {plain_file / "x.mp4", "is not a folder"},
                                         {"", "no file name"}}) {
    const auto problem = host::OutputFileProblem(c.file);
    ASSERT_TRUE(problem) << c.file;
    EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
  }
  // value_or turns "no problem" into an empty text, so a wrong acceptance fails the check instead
  // of reading an empty optional.
  EXPECT_NE(host::FolderProblem(plain_file).value_or("").find("is not a folder"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(OutputPaths, TwoOutputsOnOneFileAreFoundHoweverTheyAreNamed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("beatflash-shared-outputs-" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same process id may have left; create_symlink would
  // throw if link.wav were already there.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "frames");
  std::ofstream(dir / "song.s3m") << "x";
  std::filesystem::create_symlink(dir / "song.s3m", dir / "link.wav");
  using host::OutputPath;
  struct Case {
    std::vector<OutputPath> outputs;
    const char* says;  // nullptr: accepted
  };
  // Paths are compared by the file they lead to: frames/../a.wav is a.wav, and link.wav is the
  // song. The `true` marks a folder that receives numbered frames. Frame names have six digits, so
  // frame_000012.png inside it clashes, while frame_12.png cannot.
  for (const Case& c : std::vector<Case>{
           {{{"--wav", "/dev/null"}, {"--trace", "/dev/null"}}, nullptr},  // the null device takes any number
           {{{"--wav", dir / "a.wav"}, {"--trace", dir / "b.txt"}}, nullptr},
           {{{"--wav", dir / "a.wav"}, {"--trace", dir / "frames" / ".." / "a.wav"}}, "--wav and --trace"},
           {{{"--screenshot", dir / "s.png"}, {"--screenshot", dir / "s.png"}}, "two --screenshot outputs"},
           {{{"--frames", dir / "frames", true}, {"--screenshot", dir / "frames" / "frame_000012.png"}}, "--frames and"},
           {{{"--frames", dir / "frames", true}, {"--screenshot", dir / "frames" / "frame_12.png"}}, nullptr},
           {{{"--wav", dir / "link.wav"}}, "would overwrite the --music file"}}) {
    const auto problem = host::SharedOutputProblem(c.outputs, {{"--music file", dir / "song.s3m"}});
    if (!c.says) {
      EXPECT_EQ(problem, std::nullopt);
    } else {
      ASSERT_TRUE(problem) << c.says;
      EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(StopRequest, CtrlCPressesEscOnceAndArmsTheBackstop) {
  machine::Machine pc;
  // The watch must exist before the signal is raised, since SIGINT's default action would end the
  // test process.
  host::StopRequestWatch watch;
  EXPECT_FALSE(host::TakeStopRequest(pc));
  EXPECT_FALSE(pc.keyboard().HasPending());
  std::raise(SIGINT);  // handled: only a flag is set
  EXPECT_TRUE(host::StopRequested());
  EXPECT_TRUE(host::TakeStopRequest(pc));
  EXPECT_TRUE(pc.keyboard().HasPending());
  // The backstop is due one second of machine time after the request is taken.
  EXPECT_NEAR(machine::UnitsToSeconds(pc.scheduler().DueTime(machine::EventId::kHostStop) - pc.now()), 1.0, 1e-6);
  // One signal is taken once; a second call must not press Esc again.
  EXPECT_FALSE(host::TakeStopRequest(pc));
}

}  // namespace
