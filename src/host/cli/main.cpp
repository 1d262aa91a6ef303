// beatflash [OPTIONS] [--] [WORD...]
#include <csignal>
#include <cstdio>
#include <exception>

#include "host/cli/options.h"
#include "host/cli/problem.h"
#include "host/record/replay_command.h"
#include "host/run/show.h"

int main(int argc, char** argv) {
  // A write into a closed pipe or past the file size limit fails with its
  // error, which takes the path of any failed write, instead of ending the
  // process before it can finish its files and say what happened.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const host::ParseResult parsed = host::ParseOptions(argc, argv);
  if (!parsed.options) {
    std::fputs(parsed.message.c_str(), parsed.exit_code == 0 ? stdout : stderr);
    if (!parsed.message.empty() && parsed.message.back() != '\n') std::fputc('\n', parsed.exit_code == 0 ? stdout : stderr);
    return parsed.exit_code;
  }
  // Recordings and clips replay the run in copies of this program.
  host::SetReplayProgram(host::OwnExecutable());
  try {
    return host::RunShow(*parsed.options);
  } catch (const std::exception& e) {
    // A machine that cannot be built (its font files missing, say).
    host::PrintMessage(e.what());
    return 1;
  }
}
