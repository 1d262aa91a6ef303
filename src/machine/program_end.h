// The value that unwinds a whole program run to host/ when the program ends.
#pragma once

namespace machine {

struct ProgramTerminated {
  int exit_code = 0;
  int runtime_error = 0;  // the run-time error number, 0 for a normal end
};

}  // namespace machine
