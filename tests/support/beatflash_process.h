// The built executable run as a user runs it: its exit code and everything
// it printed (standard output and standard error together).
#pragma once
#include <string>

#include "support/run_command.h"

namespace testing_support {

using Outcome = test::CommandOutcome;

// `environment` goes before the command ("DISPLAY=:57", "-u DISPLAY" for env).
inline Outcome RunBeatflashProcess(const std::string& environment, const std::string& arguments) {
  return test::RunCommand("env " + environment + " '" BEATFLASH_BINARY_DIR "/beatflash' " + arguments + " 2>&1");
}

}  // namespace testing_support
