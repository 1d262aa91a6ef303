// The executable's answer to a user's mistakes: one line that says what to
// do, exit code 2, and nothing of a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "support/beatflash_process.h"

namespace {

using testing_support::Outcome;

// Both flags go in front of each case's own arguments, so no window opens and the output holds
// little besides the answer under test. The arguments are one string in which quotes count: the
// cases below write '' for an empty value.
Outcome RunHeadless(const std::string& arguments, const std::string& environment = "") {
  return testing_support::RunBeatflashProcess(environment, "--headless --quiet " + arguments);
}

// The files and folders are made once and shared by the cases. A refused run must leave them as
// they were, so the same checks can follow each case without making anything anew.
TEST(UserMistakes, EachGivesOneLineAndExitCodeTwo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("beatflash-mistakes-" + std::to_string(::getpid()));
  // A folder whose name ends in .mp4 gets past the rule on file endings, so the case that records
  // to it reaches the check for a folder.
  std::filesystem::create_directories(dir / "folder.mp4");
  // This folder is not created, so a path under it names a file whose folder is not there.
  const std::string missing = (dir / "missing").string();
  // A stem without an ending: each case adds its own, and the loop below looks for the stem with
  // those endings to see that nothing was written.
  const std::string out = (dir / "out").string();
  const std::string song = (dir / "song.s3m").string();
  // The stream is a temporary that closes at the end of the statement, so the six bytes are on
  // disk before a child process starts. The size check in the loop counts on those six.
  std::ofstream(song) << "a song";
  // The DOS folder's own song, and a --music file inside a --frames folder.
  const std::string dos = (dir / "dos").string(), frames = (dir / "frames").string();
  // The song written here stays the one entry of this folder; the link to it lies outside, in dir,
  // so that the count of entries below is 1.
  std::filesystem::create_directories(dos);
  std::filesystem::create_directories(frames);
  std::ofstream(dos + "/MUSIIKKI.S3M") << "a song";
  std::ofstream(frames + "/frame_000100.png") << "a song";
  // The link's own name and folder say nothing of the song. A run that writes to it is refused for
  // what the link leads to, not for how the path is spelled.
  std::filesystem::create_symlink(dos + "/MUSIIKKI.S3M", dir / "song-link.wav");
  // A folder the program could not read its files from (the superuser reads any).
  const std::string locked = (dir / "locked").string();
  std::filesystem::create_directories(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Each round adds a slash and 200 letters, 201 characters, so the loop stops after 498 rounds at
  // 100098. A single name stays under the usual limit of 255 and the argument under the 128 KiB
  // Linux allows for one, so the command can still be started.
  std::string long_path;
  while (long_path.size() < 100000) long_path += "/" + std::string(200, 'a');
  // The second field is a piece of the expected line, not the whole of it; the prefix and the
  // line's length are checked apart from it.
  struct Case {
    std::string arguments;
    std::string says;
  };
  // Some numbers sit past the range of a type: 310 nines are about 1e310 where the largest double
  // is about 1.8e308, 20000000000 does not fit in 32 bits, and 2147483647 is the largest signed
  // 32-bit value. Each must be answered by the option's own range message. The list is not const
  // because one more case may be added below.
  std::vector<Case> cases{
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
           {"--record " + dir.string() + "/folder.mp4", "is a folder"},
           {"--frames /dev/null", "is not a folder"},
           {"--screenshot 1=" + missing + "/shot.png", "does not exist"},
           {"--wav " + missing + "/sound.wav", "does not exist"},
           {"--dir " + missing, "is not a folder"},
           // One rule for every output: its folder must be there, checked before the run.
           {"--report " + missing + "/run.json", "cannot write --report"},
           {"--trace " + missing + "/trace.txt", "cannot write --trace"},
           {"--dos-stdout " + missing + "/out.txt", "cannot write --dos-stdout"},
           {"--frames " + missing, "cannot write --frames"},
           {"--record " + out + ".avi", "name it FILE.mp4 or FILE.mkv"},
           {"--record " + out + ".mp4 --record-size 7680x4320", "up to 3840x2160 (4K)"},
           // Two outputs on one file.
           {"--record " + out + ".mp4 --wav " + out + ".mp4", "--record and --wav would both write"},
           {"--wav " + out + ".wav --dos-stdout " + out + ".wav", "--wav and --dos-stdout would both write"},
           {"--music " + song + " --wav " + song, "would overwrite the --music file"},
           // Every file the run reads is an input, the DOS folder's song under any spelling of its name.
           {"--dir " + dos + " --wav " + dos + "/MUSIIKKI.S3M", "the song in --dir"},
           {"--dir " + dos + " --report " + dos + "/musiikki.s3m", "would be the song in --dir"},
           {"--dir " + dos + " --wav " + dir.string() + "/song-link.wav", "would overwrite the song in --dir"},
           {"--dir " + dos + " --dos-stdout " + dos + "/Musiikki.S3m", "would be the song in --dir"},
           {"--dir " + dos + " --trace " + dir.string() + "/frames/../dos/MUSIIKKI.S3M", "the song in --dir"},
           {"--dir " + dos + " --screenshot 1=" + dos + "/musiikki.S3M", "would be the song in --dir"},
           {"--frames " + frames + " --music " + frames + "/frame_000100.png", "would overwrite the --music file"},
           {"--frames " + frames + " --play " + frames + "/frame_000100.png --wav " + out + ".wav",
            "would overwrite the --play file"},
           // An empty value (an unset variable in a script) is a mistake, never "not given".
           {"--wav ''", "--wav needs a file"},
           {"--report ''", "--report needs a file"},
           {"--trace ''", "--trace needs a file"},
           {"--dos-stdout ''", "--dos-stdout needs a file"},
           {"--frames ''", "--frames needs a folder"},
           {"--record ''", "--record needs a file"},
           {"--dir ''", "--dir needs a folder"},
           {"--play ''", "--play needs a file"},
           {"--music ''", "--music needs a file"},
           // Runs that would do nothing of what was asked.
           {"--start 20 --until 10", "--until 0:10 is before --start 0:20"},
           {"--play " + song + " --no-gus --wav " + out + ".wav", "--play needs the sound card"},
           // A path of any length is shown in a line of its own.
           {"--wav " + long_path + "/sound.wav", "does not exist"}};
  // The effective user decides what may be read. For the superuser the folder opens despite its
  // permissions, and the case would have no mistake to report.
  if (::geteuid() != 0) cases.push_back({"--dir " + locked, "cannot read --dir folder"});
  for (const Case& c : cases) {
    const Outcome o = RunHeadless(c.arguments);
    EXPECT_EQ(o.exit_code, 2) << c.arguments << "\n" << o.output;
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix.
    EXPECT_EQ(o.output.rfind("beatflash: ", 0), 0u) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.arguments << "\n" << o.output;
    // The first newline must be the last character, which means one line, and a finished one. For
    // empty output both sides come to the same huge value and this holds, so the prefix check
    // above is what catches a run that says nothing.
    EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << "one line: " << o.output;
    // The case with the path of 100098 characters needs this bound: the message has to shorten the
    // path and still contain its reason.
    EXPECT_LT(o.output.size(), 400u) << "a line a person can read: " << o.output.substr(0, 400);
    for (const char* ending : {".avi", ".mp4", ".wav", ".txt", ".png"})
      EXPECT_FALSE(std::filesystem::exists(out + ending)) << c.arguments << ": nothing is left behind";
    // Six is the length of the text written into each of the three above, so an input emptied or
    // overwritten by a case shows up under that case.
    for (const std::string& input : {song, dos + "/MUSIIKKI.S3M", frames + "/frame_000100.png"})
      EXPECT_EQ(std::filesystem::file_size(input), 6u) << c.arguments << ": " << input << " is not touched";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dos), {}), 1) << c.arguments << ": nothing new in --dir";
  }
  // Permissions come back first, since removing the tree has to open this folder to look for
  // entries.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

// The song is the real one from the build, so the refusal cannot come from the file. These runs go
// without --headless and for that reason do not use RunHeadless.
TEST(UserMistakes, APlayWithNothingToPlayItOnSaysWhatToDo) {
  const std::string song = BEATFLASH_BINARY_DIR "/assets/musiikki.s3m";
  struct Case {
    std::string environment;
    std::string arguments;
    std::string says;
  };
  // The environment strings take the form of env's arguments: -u DISPLAY removes that variable and
  // NAME=value sets one. The second case names no broken sound driver, as there the mistake lies
  // in the options alone.
  for (const Case& c : std::vector<Case>{
           // No sound device, and none of the sound library's own lines.
           {"-u DISPLAY SDL_AUDIODRIVER=none-such", "--quiet --play " + song,
            "no sound device can be opened"},
           {"-u DISPLAY", "--quiet --play " + song + " --start 20 --wav /dev/null",
            "--start is for watching the show in a window; --play plays a song from its start"}}) {
    const Outcome o = testing_support::RunBeatflashProcess(c.environment, c.arguments);
    EXPECT_EQ(o.exit_code, 2) << c.arguments << "\n" << o.output;
    EXPECT_EQ(o.output.rfind("beatflash: ", 0), 0u) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << "one line: " << o.output;
  }
}

// Four outputs are asked for and one cannot be made. The three that did not exist must still be
// missing afterwards, and the fourth must keep its old text, so the look for ffmpeg has to come
// before an output is opened.
TEST(UserMistakes, RecordingWithoutFfmpegNamesThePackageAndLeavesTheOtherFilesAsTheyWere) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("beatflash-no-ffmpeg-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "old.json") << "an earlier report";
  // The child's PATH leads to a folder that is not there, so ffmpeg is not found even on a machine
  // that has it.
  const Outcome o = RunHeadless("--record " + (dir / "show.mp4").string() + " --report " + (dir / "old.json").string() +
                                     " --wav " + (dir / "new.wav").string() + " --trace " + (dir / "new.txt").string(),
                                 "PATH=/nonexistent");
  EXPECT_EQ(o.exit_code, 2) << o.output;
  EXPECT_NE(o.output.find("install the ffmpeg package"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find('\n'), o.output.size() - 1) << o.output;
  for (const char* name : {"show.mp4", "new.wav", "new.txt"}) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  // "an earlier report" is 17 characters; a run that opened the file for writing before it was
  // refused would leave 0.
  EXPECT_EQ(std::filesystem::file_size(dir / "old.json"), 17u) << "a file that was there is not emptied by a refused run";
  std::filesystem::remove_all(dir);
}

}  // namespace
