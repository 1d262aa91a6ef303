/*
 * Prints by explicit length, since a string_view need not be null-terminated.
 */
#include "player/problem.h"

#include <cstdio>

namespace player {

void PrintMessage(std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace player
