// Parses a command line as the program's main() would, with the program's
// name put first, for the option tests.
#pragma once
#include <vector>

#include "host/cli/options.h"

namespace testing_support {

inline host::ParseResult ParseCommandLine(std::vector<const char*> args) {
  args.insert(args.begin(), "beatflash");
  return host::ParseOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace testing_support
