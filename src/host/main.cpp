// beatflash [OPTIONS] [--] [WORD...]
#include <cstdio>
#include <exception>

#include "host/options.h"
#include "host/show.h"

int main(int argc, char** argv) {
  const host::ParseResult parsed = host::ParseOptions(argc, argv);
  if (!parsed.options) {
    std::fputs(parsed.message.c_str(), parsed.exit_code == 0 ? stdout : stderr);
    if (!parsed.message.empty() && parsed.message.back() != '\n') std::fputc('\n', parsed.exit_code == 0 ? stdout : stderr);
    return parsed.exit_code;
  }
  try {
    return host::RunShow(*parsed.options);
  } catch (const std::exception& e) {
    // A machine that cannot be built (its font files missing, say).
    std::fprintf(stderr, "beatflash: %s\n", e.what());
    return 1;
  }
}
