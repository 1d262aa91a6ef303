/*
 * Runs a helper program that reads its input from the host through a pipe. Start makes the pipe
 * and spawns the child, Write feeds it, and Finish closes the pipe and collects the exit status.
 * pipe_ and pid_ hold the state: a negative value means no open pipe or no child to wait for.
 */
#include "host/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace host {
namespace {

// A larger pipe lets the helper fall a frame or two behind without stalling
// the emulation at every write.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

// A name with a slash is a path and is not searched for. An empty PATH entry, as in
// `/bin::/usr/bin`, means the current directory.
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

bool ChildProcess::Start(const std::vector<std::string>& args, std::string& error) {
  if (args.empty()) {
    error = "no program to start";
    return false;
  }
  int fds[2];
  // Close-on-exec keeps the child from inheriting the write end; holding it, the child would never
  // see the end of its input. The copy made on its standard input below stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a hint: the default size works too

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // In a process group of its own the helper does not get the terminal's Ctrl+C, which goes to the
  // host's group.
  posix_spawnattr_setpgroup(&attr, 0);
  // The child starts with the default SIGPIPE action even though the host
  // ignores it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // With the read end still open here, a write after the helper's death could block on a full pipe
  // instead of failing.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    error = "cannot start " + args[0] + ": " + std::strerror(rc);
    return false;
  }
  // A write to a helper that has ended must fail, not kill beatflash.
  signal(SIGPIPE, SIG_IGN);
  pid_ = pid;
  pipe_ = fds[1];
  return true;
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
    // A write may take only part of the data, so the loop goes on with the rest.
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int ChildProcess::Finish() {
  // Must come before the wait: the helper may run until its input ends, and both sides would then
  // wait for each other.
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137, as in a shell.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace host
