/*
 * Prints one prefixed line to standard error; the view needs no terminating zero, since its length
 * is passed along.
 */
#include "host/cli/problem.h"

#include <cstdio>

namespace host {

void PrintMessage(std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace host
