#include "host/record/song_for_replays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace host {

SongForReplays::SongForReplays(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) return;
  // Without close-on-exec: the children inherit it under the same number.
  fd_ = memfd_create("beatflash-song", 0);
  if (fd_ < 0) return;
  size_t written = 0;
  while (written < bytes->size()) {
    const ssize_t n = ::write(fd_, bytes->data() + written, bytes->size() - written);
    if (n <= 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    written += static_cast<size_t>(n);
  }
}

SongForReplays::~SongForReplays() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::filesystem::path> SongForReplays::path() const {
  if (fd_ < 0) return std::nullopt;
  // Each open of the link is a fresh reading from the first byte.
  return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace host
