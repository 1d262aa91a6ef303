// The song bytes a run read, handed on to the replays it starts in other
// processes (a recording's stretches, the window's clips). They are put in
// an anonymous memory file that the children inherit and open as
// /proc/self/fd/N, so every replay plays the bytes this run plays, even
// when the file named on the command line, or the DOS folder's song, is
// changed or removed while the run goes on. Nothing is left on the disk.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace host {

class SongForReplays {
 public:
  // Nothing to hand on for no bytes (the show's own song, built in).
  explicit SongForReplays(const std::optional<std::vector<uint8_t>>& bytes);
  ~SongForReplays();
  SongForReplays(const SongForReplays&) = delete;
  SongForReplays& operator=(const SongForReplays&) = delete;

  // The name the children open the song by; none when there are no bytes
  // or the memory file could not be made (the replays then read the file
  // the run named, as it is then).
  std::optional<std::filesystem::path> path() const;

 private:
  int fd_ = -1;
};

}  // namespace host
