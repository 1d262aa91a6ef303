// Stopping a run from outside: every stop signal is taken as Ctrl+C, and a
// FIFO output with no reader yet says so and waits, until a reader comes or
// a stop ends the wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "host/run/stop_request.h"
#include "support/temp_folder.h"

namespace {

TEST(StopSignals, EachIsTakenAsCtrlCAndNeverEndsTheProcessAtOnce) {
  for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    machine::Machine pc;
    const host::StopRequestWatch watch;
    EXPECT_FALSE(host::StopRequested());
    std::raise(signal_number);  // handled: the test process lives on
    EXPECT_TRUE(host::StopRequested()) << signal_number;
    EXPECT_TRUE(host::TakeStopRequest(pc)) << signal_number;
    EXPECT_TRUE(pc.keyboard().HasPending()) << "Esc is pressed, as Ctrl+C does";
  }
}

// beatflash started with its standard error on a pipe this reads line by
// line; a minute's `timeout` keeps a hanging run from hanging the test.
class Started {
 public:
  explicit Started(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      // --foreground: timeout hands a signal on to beatflash once; without
      // it, it also signals its whole group, and a second stop signal that
      // lands apart from the first ends beatflash at once, as it should.
      std::vector<std::string> words{"timeout", "--foreground", "60", BEATFLASH_BINARY_DIR "/beatflash", "--headless", "--quiet",
                                     "--clock", "12:00:00"};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp("timeout", argv.data());
      _exit(127);
    }
    close(fds[1]);
    errors_ = fdopen(fds[0], "r");
  }
  ~Started() {
    if (errors_) std::fclose(errors_);
    if (pid_ > 0 && !waited_) waitpid(pid_, nullptr, 0);
  }
  // The next line it printed, "" at its end.
  std::string NextLine() {
    char line[4096];
    return errors_ && std::fgets(line, sizeof line, errors_) ? line : "";
  }
  void Signal(int signal_number) { kill(pid_, signal_number); }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  std::FILE* errors_ = nullptr;
  bool waited_ = false;
};

TEST(StopSignals, AFifoWithoutAReaderWaitsForOneAndAStopEndsTheWait) {
  const test::TempFolder folder("beatflash_fifo_");
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* option;
    bool reader_comes;  // false: the run is stopped while it waits
  };
  for (const Case& c : std::vector<Case>{{"--wav", false}, {"--report", false}, {"--trace", false},
                                         {"--dos-stdout", false}, {"--wav", true}, {"--report", true}}) {
    SCOPED_TRACE(std::string(c.option) + (c.reader_comes ? " read" : " stopped"));
    Started run({"--until", "1", c.option, fifo});
    EXPECT_EQ(run.NextLine(), "beatflash: " + std::string(c.option) + " '" + fifo +
                                  "' is a pipe with no reader yet: the run waits for one (Ctrl+C ends it)\n");
    if (c.reader_comes) {
      const int reader = open(fifo.c_str(), O_RDONLY);
      ASSERT_GE(reader, 0);
      std::string got;
      char buffer[65536];
      for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
      close(reader);
      EXPECT_EQ(run.Wait(), 0);
      EXPECT_GT(got.size(), 100u) << "the run wrote into the pipe once it was read";
    } else {
      run.Signal(SIGTERM);
      EXPECT_EQ(run.NextLine(), "beatflash: cannot write " + std::string(c.option) + " '" + fifo +
                                    "': stopped while it waited for its reader\n");
      EXPECT_EQ(run.Wait(), 2);
    }
  }
}

}  // namespace
