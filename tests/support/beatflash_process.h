// The built executable run as a user runs it: its exit code and everything
// it printed (standard output and standard error together).
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct Outcome {
  int exit_code = -1;
  std::string output;
};

// `environment` goes before the command ("DISPLAY=:57", "-u DISPLAY" for env).
inline Outcome RunBeatflashProcess(const std::string& environment, const std::string& arguments) {
  const std::string command =
      "env " + environment + " '" BEATFLASH_BINARY_DIR "/beatflash' " + arguments + " 2>&1";
  Outcome o;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) o.output += buf;
  const int status = pclose(p);
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

}  // namespace testing_support
