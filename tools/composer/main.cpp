// composer: writes the show's song to the path given on the command line.

#include <cstdio>
#include <exception>
#include <fstream>
#include <vector>

#include "composer/song.h"

// Composes the whole song in memory before opening the output, so a composition error leaves an
// existing file untouched. Closing before the stream test also catches failed flushes. Exit status
// is 2 for wrong usage, 1 for failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.s3m\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<uint8_t> bytes = composer::ComposeMusiikki();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "composer: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "composer: %s\n", e.what());
    return 1;
  }
  return 0;
}
