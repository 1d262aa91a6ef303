// Outputs pointed at full devices, links, pipes, a file size limit and
// helpers that fail: each run ends with the exit code the README gives,
// says what happened in its first line on standard error, and leaves every
// output in a known state (a device node or a link where it was, a WAV
// whose header agrees with its data, a report with the run's exit code).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/record/video_file_check.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// A WAV file's header against its length: the sizes it gives are those of
// the data that follows, in whole stereo frames (or the streaming sizes
// when `streaming`). The number of frames, or -1 when it does not agree.
long WavFrames(const fs::path& file, bool streaming) {
  const std::string w = test::FileBytes(file);
  if (w.size() < 44 || w.compare(0, 4, "RIFF") != 0 || w.compare(36, 4, "data") != 0) return -1;
  const uint64_t data = w.size() - 44;
  if (data % 4 != 0) return -1;
  if (streaming) return Le32(w, 4) == 0xFFFFFFFF && Le32(w, 40) == 0xFFFFFFFF ? static_cast<long>(data / 4) : -1;
  if (Le32(w, 4) != w.size() - 8 || Le32(w, 40) != data) return -1;
  return static_cast<long>(data / 4);
}

bool IsCharDevice(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsLinkTo(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  return fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == target;
}

// A full device of the case's own, `full`: a node made beside the run where
// the tests may make one and open it (as root, so that a fault that removes
// it cannot remove the system's /dev/full), or else a link to /dev/full.
const char* const kFullDevice = "{ mknod full c 1 7 && : > full; } 2>/dev/null || { rm -f full; ln -s /dev/full full; }";

void FullDeviceStillThere(const fs::path& dir) {
  EXPECT_TRUE(IsCharDevice(dir / "full") || IsLinkTo(dir / "full", "/dev/full"));
  EXPECT_TRUE(IsCharDevice("/dev/full"));
}

int ReportExitCode(const fs::path& file) {
  const nlohmann::json r = nlohmann::json::parse(test::FileBytes(file), nullptr, false);
  return r.is_object() && r.contains("exit_code") ? r["exit_code"].get<int>() : -1;
}

// Shell commands that put an ffmpeg running `body` in fake/, for the runs
// that say PATH=$PWD/fake:$PATH.
std::string FakeFfmpeg(const std::string& body) {
  return "mkdir fake && cat > fake/ffmpeg <<'END'\n#!/bin/sh\n" + body + "\nEND\nchmod +x fake/ffmpeg";
}

struct RunResult {
  int exit_code = -1;
  std::string first_line;  // of standard error
};

// Runs `command` with bash in `dir`, where `b ARGS` is beatflash headless
// on a fixed clock with its standard error collected, and `fake/` holds the
// helper programs a case puts first on PATH. The exit code is beatflash's
// own (the first command of a pipeline).
RunResult RunIn(const fs::path& dir, const std::string& command) {
  const std::string script = "cd '" + dir.string() +
                             "' && b() { '" BEATFLASH_BINARY_DIR "/beatflash' --headless --quiet --clock 12:00:00 \"$@\" 2>>err.txt; }; " +
                             command + "; echo ${PIPESTATUS[0]} > rc.txt";
  std::ofstream(dir / "run.sh") << script << "\n";
  RunResult r;
  if (std::system(("bash '" + (dir / "run.sh").string() + "'").c_str()) == -1) return r;
  r.exit_code = std::atoi(test::FileBytes(dir / "rc.txt").c_str());
  const std::string err = test::FileBytes(dir / "err.txt");
  r.first_line = err.substr(0, err.find('\n'));
  return r;
}

struct OutputFaultCase {
  const char* name;
  std::string setup;    // shell commands before the run
  std::string command;  // the run
  int exit_code;
  std::string says;  // the start of the first line on standard error
  std::function<void(const fs::path& dir)> check = [](const fs::path&) {};
};

TEST(OutputFaults, EachEndsWithItsCodeItsLineAndItsFilesInAKnownState) {
  const fs::path root = fs::path(BEATFLASH_BINARY_DIR) / "test_output" / "output_faults";
  const std::vector<OutputFaultCase> cases = {
      {"screenshot on a full device", kFullDevice, "b --until 2 --screenshot 1=full", 1,
       "beatflash: cannot write --screenshot 'full': No space left on device", FullDeviceStillThere},
      {"screenshot on a link to a full device", "ln -s /dev/full shot.png", "b --until 2 --screenshot 1=shot.png", 1,
       "beatflash: cannot write --screenshot 'shot.png': No space left on device",
       [](const fs::path& d) { EXPECT_TRUE(IsLinkTo(d / "shot.png", "/dev/full")); }},
      {"frames past the file size limit", "mkdir frames", "(ulimit -f 1; b --until 2 --frames frames)", 1,
       "beatflash: cannot write --frames 'frames/frame_", [](const fs::path& d) {
         // The frame that did not fit (the first) is not left half written.
         EXPECT_FALSE(fs::exists(d / "frames" / "frame_000000.png"));
         for (const auto& e : fs::directory_iterator(d / "frames")) {
           const std::string png = test::FileBytes(e.path());
           EXPECT_TRUE(png.size() > 12 && png.compare(png.size() - 8, 4, "IEND") == 0) << e.path();
         }
       }},
      {"WAV on a full device, beside a video and a report", kFullDevice,
       "b --until 2 --wav full --record-size 320x240 --record video.mp4 --report report.json", 1,
       "beatflash: cannot write --wav 'full': No space left on device",
       [](const fs::path& d) {
         FullDeviceStillThere(d);
         EXPECT_EQ(host::IncompleteVideo(d / "video.mp4", host::VideoContainer::kMp4), std::nullopt)
             << "the video is still finished";
         EXPECT_EQ(ReportExitCode(d / "report.json"), 1) << "the report is still written, last";
       }},
      {"WAV past the file size limit", "", "(ulimit -f 64; b --until 3 --wav sound.wav)", 1,
       "beatflash: cannot write --wav 'sound.wav': File too large",
       [](const fs::path& d) {
         EXPECT_EQ(WavFrames(d / "sound.wav", false), (64 * 1024 - 44) / 4) << "the frames that fit, and a header saying so";
       }},
      {"WAV into a pipe", "", "b --until 2 --wav /dev/stdout | cat > piped.wav", 0, "",
       [](const fs::path& d) {
         const long frames = WavFrames(d / "piped.wav", true);
         EXPECT_NEAR(static_cast<double>(frames), 2.0 * 48000, 48000 * 0.05) << "a streaming header and all the sound";
       }},
      {"WAV into a pipe that closes", "", "b --until 2 --wav /dev/stdout --report report.json | head -c 1000 > /dev/null", 1,
       "beatflash: cannot write --wav '/dev/stdout': Broken pipe",
       [](const fs::path& d) { EXPECT_EQ(ReportExitCode(d / "report.json"), 1); }},
      {"trace to standard output added to a file", "echo earlier > log.txt", "b --until 0.1 --trace /dev/stdout >> log.txt", 0,
       "", [](const fs::path& d) {
         const std::string log = test::FileBytes(d / "log.txt");
         EXPECT_EQ(log.substr(0, 8), "earlier\n") << "what >> keeps is kept";
         EXPECT_GT(log.size(), 10000u);
       }},
      {"WAV to standard output redirected into a file", "", "b --until 1 --wav /dev/stdout > sound.wav", 0, "",
       [](const fs::path& d) { EXPECT_GT(WavFrames(d / "sound.wav", false), 0) << "a file there, with its sizes"; }},
      {"WAV to standard output added to a file", "", "b --until 1 --wav /dev/stdout >> sound.wav", 0, "",
       [](const fs::path& d) { EXPECT_GT(WavFrames(d / "sound.wav", true), 0) << "a stream there"; }},
      {"DOS output into a pipe that closes", "",
       "b --dos-stdout /dev/stdout --wav sound.wav --report report.json | head -c 10 > /dev/null", 101,
       "beatflash: run-time error 101", [](const fs::path& d) {
         EXPECT_EQ(ReportExitCode(d / "report.json"), 101);
         EXPECT_GT(WavFrames(d / "sound.wav", false), 0) << "the WAV is finished after a run-time error";
       }},
      {"trace on a full device", kFullDevice, "b --until 1 --trace full", 1,
       "beatflash: cannot write --trace 'full': No space left on device", FullDeviceStillThere},
      {"trace past the file size limit", "", "(ulimit -f 64; b --until 1 --trace trace.txt)", 1,
       "beatflash: cannot write --trace 'trace.txt': File too large",
       [](const fs::path& d) { EXPECT_EQ(fs::file_size(d / "trace.txt"), 64u * 1024u); }},
      {"report on a full device", kFullDevice, "b --until 1 --report full", 1,
       "beatflash: cannot write --report 'full': No space left on device", FullDeviceStillThere},
      {"a link that makes two outputs one file", "touch sound.wav && ln -s sound.wav trace.txt",
       "b --until 1 --wav sound.wav --trace trace.txt", 2, "beatflash: --wav and --trace would both write 'trace.txt'",
       [](const fs::path& d) {
         EXPECT_EQ(fs::file_size(d / "sound.wav"), 0u) << "refused before anything is written";
         EXPECT_TRUE(IsLinkTo(d / "trace.txt", "sound.wav"));
       }},
      {"ffmpeg that exits 0 without writing the file", FakeFfmpeg("cat > /dev/null"),
       "PATH=$PWD/fake:$PATH b --until 1 --record video.mp4 --wav sound.wav --report report.json", 1,
       "beatflash: ffmpeg reported success, but the recording 'video.mp4' is missing",
       [](const fs::path& d) {
         EXPECT_EQ(ReportExitCode(d / "report.json"), 1);
         EXPECT_GT(WavFrames(d / "sound.wav", false), 0);
       }},
      {"ffmpeg that leaves a cut-short file",
       // The real encoder, then the file cut to its first 5000 bytes.
       FakeFfmpeg("for a; do out=${a#file:}; done\n/usr/bin/ffmpeg \"$@\" && head -c 5000 \"$out\" > cut && mv cut \"$out\""),
       "PATH=$PWD/fake:$PATH b --until 1 --record-size 320x240 --record video.mkv", 1,
       "beatflash: ffmpeg reported success, but the recording 'video.mkv' is cut short"},
      {"ffmpeg that leaves an MP4 without its index",
       FakeFfmpeg("for a; do out=${a#file:}; done\n/usr/bin/ffmpeg \"$@\" && head -c 5000 \"$out\" > cut && mv cut \"$out\""),
       "PATH=$PWD/fake:$PATH b --until 1 --record-size 320x240 --record video.mp4", 1,
       "beatflash: ffmpeg reported success, but the recording 'video.mp4' is cut short"},
      {"a Matroska recording", "", "b --until 1 --record-size 320x240 --record video.MKV", 0, "",
       [](const fs::path& d) { EXPECT_EQ(test::FileBytes(d / "video.MKV").substr(0, 4), "\x1A\x45\xDF\xA3"); }},
      {"the video's folder removed while ffmpeg writes it",
       // The real encoder; the folder goes once the file is there (the
       // watcher ends with ffmpeg, $$ after the exec), so that ffmpeg cannot
       // finish the file but exits 0.
       FakeFfmpeg("( while [ ! -e out/video.mp4 ] && kill -0 $$; do :; done; rm -rf out ) &\nexec /usr/bin/ffmpeg \"$@\" 2> ffmpeg.txt") + " && mkdir out",
       "PATH=$PWD/fake:$PATH b --until 1 --record-size 320x240 --record out/video.mp4 --wav sound.wav", 1,
       "beatflash: ffmpeg reported success, but the recording 'out/video.mp4' is missing",
       [](const fs::path& d) {
         EXPECT_NE(test::FileBytes(d / "ffmpeg.txt").find("Error writing trailer"), std::string::npos) << "the case it stands for";
         EXPECT_GT(WavFrames(d / "sound.wav", false), 0);
       }},
      {"ffmpeg that fails", FakeFfmpeg("cat > /dev/null; exit 3"),
       "PATH=$PWD/fake:$PATH b --until 1 --record video.mp4", 1, "beatflash: ffmpeg stopped with exit code 3"},
      {"ffmpeg that stalls, and a stop request",
       // It asks beatflash to stop, then reads nothing and never ends.
       FakeFfmpeg("kill -TERM $PPID; exec sleep 30"),
       "PATH=$PWD/fake:$PATH BEATFLASH_TEST_STRETCHES=1 timeout 20 '" BEATFLASH_BINARY_DIR
       "/beatflash' --headless --quiet --record video.mp4 --report report.json 2>>err.txt",
       1, "beatflash: ffmpeg did not respond after the stop request",
       [](const fs::path& d) { EXPECT_EQ(ReportExitCode(d / "report.json"), 1); }},
      {"ffmpeg that spins, and a stop request",
       // It asks beatflash to stop, then reads nothing and only spins (one
       // encoder, whatever the cores: a recording in stretches is below).
       FakeFfmpeg("kill -INT $PPID; while :; do :; done"),
       "PATH=$PWD/fake:$PATH BEATFLASH_TEST_STRETCHES=1 timeout 20 '" BEATFLASH_BINARY_DIR
       "/beatflash' --headless --quiet --record video.mp4 --report report.json 2>>err.txt",
       1, "beatflash: ffmpeg did not respond after the stop request",
       [](const fs::path& d) { EXPECT_EQ(ReportExitCode(d / "report.json"), 1); }},
  };
  for (const OutputFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root / std::to_string(&c - cases.data());
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!c.setup.empty()) {
      ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + c.setup).c_str()), 0);
    }
    const RunResult r = RunIn(dir, c.command);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.first_line;
    EXPECT_EQ(r.first_line.substr(0, c.says.size()), c.says);
    c.check(dir);
  }
}

}  // namespace
