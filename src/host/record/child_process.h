// A helper program started by the host (ffmpeg for the recordings), with a
// pipe to its standard input. It is started from an argument list, never
// through a shell, and in a process group of its own, so that Ctrl+C in the
// terminal reaches only beatflash, which then ends the show and lets the
// helper finish its file.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/problem.h"

namespace host {

// `name` as the shell's PATH search would find it, if it is there.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // closes the pipe and waits, as Finish does
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `args[0]`, searched on PATH. With `own_group` false it stays
  // in this process's group (a process that is itself no terminal's
  // foreground, such as a stretch's encoder process), so that ending that
  // group ends it too.
  Problem Start(const std::vector<std::string>& args, bool own_group = true);
  // Writes to the child's standard input, all of it; false once the child
  // has stopped reading (it has ended).
  bool Write(const void* data, size_t size);
  // Closes the pipe, waits for the child, and returns its exit code (or 128
  // + the signal that ended it; -1 when nothing was started). While it
  // waits, `keep_waiting` is asked every few milliseconds; once it says no,
  // the child is killed. What it leaves in its own process group is ended.
  int Finish(const std::function<bool()>& keep_waiting = {});
  // Ends the child and whatever it started, at once (its process group).
  void Kill();
  // Asks the child to stop (SIGTERM), as Ctrl+C asks beatflash: a child
  // that finishes its own files on a stop does so.
  void AskToStop();
  // A figure that grows while the child works: the bytes it has read and
  // written. It stands still while the child is stopped, waits for
  // something that does not come, or only spins. Where the system does not
  // tell, it always grows.
  uint64_t Activity() const;
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  bool own_group_ = true;
  int pipe_ = -1;
};

}  // namespace host
