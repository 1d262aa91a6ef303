// The song a run plays, read once before the run starts: the --music or
// --play file, or the DOS folder's own "musiikki.s3m". Every replay of a
// watched run (a seek) then plays the same bytes, whatever happens to the
// file meanwhile.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/cli/options.h"
#include "host/cli/problem.h"

namespace host {

// The largest song read: far past any module the sound card's 1 MB can
// hold, small enough to keep in memory.
constexpr uint64_t kLargestSongBytes = 64ull << 20;

struct SongFile {
  // Empty when the folder has no song of its own (the show's own plays) or
  // its song cannot be read (the program finds it so).
  std::optional<std::vector<uint8_t>> bytes;
};

// Reads the song `options` name; a --music or --play file that cannot be
// read whole is a problem that stops the run.
Problem ReadSongFile(const Options& options, SongFile* song);

}  // namespace host
