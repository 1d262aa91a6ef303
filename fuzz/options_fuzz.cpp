// Command-line parsing on arbitrary argument vectors: the input is split at
// NUL bytes into words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/cp437.h"
#include "host/cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"beatflash"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last word has no NUL after it, so it is added here; empty input still yields one empty
  // word.
  words.push_back(current);
  std::vector<const char*> argv;
  // These pointers reach into `words`, which must not change from here on.
  for (const std::string& w : words) argv.push_back(w.c_str());
  const host::ParseResult r = host::ParseOptions(static_cast<int>(argv.size()), argv.data());
  if (r.options) {
    // Only words from an accepted command line are converted.
    for (const std::string& w : r.options->words) (void)player::ToCodePage437(w);
  }
  return 0;
}
