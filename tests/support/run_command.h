// Runs a shell command line and keeps what it printed and how it ended, for
// tests that start the beatflash executable as a user would.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test {

struct CommandOutcome {
  int exit_code = -1;   // 128 + N for a command ended by signal N
  std::string output;   // what the command line writes to its standard output
};

inline CommandOutcome RunCommand(const std::string& command_line) {
  CommandOutcome o;
  FILE* p = popen(command_line.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) o.output += buf;
  const int status = pclose(p);
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

}  // namespace test
