#include "host/record/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace host {
namespace {

// How often a wait that is watched looks again.
constexpr std::chrono::milliseconds kWaitPoll{10};

// A larger pipe lets the helper fall a frame or two behind without stalling
// the emulation at every write.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (access(name.c_str(), X_OK) == 0) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return std::nullopt;
}

ChildProcess::~ChildProcess() { Finish(); }

Problem ChildProcess::Start(const std::vector<std::string>& args, bool own_group) {
  if (args.empty()) return "no program to start";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a hint: the default size works too

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  // The child starts with the default SIGPIPE action even though the host
  // ignores it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, own_group ? POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF : POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return "cannot start " + args[0] + ": " + std::strerror(rc);
  }
  // A write to a helper that has ended must fail, not kill beatflash (main
  // ignores SIGPIPE for the whole program; this holds for tests too).
  signal(SIGPIPE, SIG_IGN);
  pid_ = pid;
  own_group_ = own_group;
  pipe_ = fds[1];
  return std::nullopt;
}

bool ChildProcess::Write(const void* data, size_t size) {
  if (pipe_ < 0) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(pipe_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(pipe_);
      pipe_ = -1;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int ChildProcess::Finish(const std::function<bool()>& keep_waiting) {
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  if (keep_waiting) {
    for (;;) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) break;
      if (!keep_waiting()) {
        Kill();
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(kWaitPoll);
    }
  } else {
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // What the child left running in its group (a helper of a child that
  // was killed) would have nobody to end it.
  if (own_group_) kill(-pid_, SIGKILL);
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void ChildProcess::Kill() {
  if (pid_ > 0) kill(own_group_ ? -pid_ : pid_, SIGKILL);  // a child in a group of its own leads it
}

void ChildProcess::AskToStop() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

uint64_t ChildProcess::Activity() const {
  if (pid_ <= 0) return 0;
  // Characters read and written through system calls: the encoder reads
  // the pipe and writes its file while it works, even while it finishes.
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  if (!io) {
    // Where the counts cannot be read, the child is taken to be working:
    // better to wait for a stalled helper than to kill a busy one.
    static uint64_t unknown = 0;
    return ++unknown;
  }
  std::string key;
  uint64_t value = 0, activity = 0;
  while (io >> key >> value) {
    if (key == "rchar:" || key == "wchar:") activity += value;
  }
  return activity;
}

}  // namespace host
