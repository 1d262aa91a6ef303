/*
 * Loads the song into memory in one pass, from a file the options name or one found in the DOS
 * folder. A named file that cannot be opened is a problem, while a folder song that will not open
 * just leaves the result empty. Once a file is open, a read error or excess size is a problem for
 * both, and the bytes are stored only after both checks.
 */
#include "host/run/song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/run/embedded_song.h"
#include "machine/dos.h"

namespace host {

Problem ReadSongFile(const Options& options, SongFile* song) {
  song->bytes.reset();
  const bool named = options.music.has_value();
  const std::filesystem::path path =
      named ? *options.music
            : options.dos_dir.empty() ? std::filesystem::path{} : machine::FindDosFile(options.dos_dir, kSongDosName);
  if (path.empty()) return std::nullopt;
  const std::string label = options.play ? "--play file" : named ? "--music file" : "song in --dir";
  // As DOS opens a folder's file: a link in its last part is not followed.
  std::FILE* f = machine::OpenRegularFileForReading(path, named);
  if (!f) {
    if (!named) return std::nullopt;
    return "cannot read " + label + " '" + ShownPath(path) + "': " + std::strerror(errno);
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  size_t got = 0;
  // The size test stops the loop at most one 64 KB chunk past the limit, so a huge file never
  // fills memory.
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kLargestSongBytes)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  std::fclose(f);
  if (failed) return "cannot read " + label + " '" + ShownPath(path) + "': " + std::strerror(error);
  if (bytes.size() > kLargestSongBytes)
    return label + " '" + ShownPath(path) + "' is larger than " + std::to_string(kLargestSongBytes >> 20) +
           " MB: no module is that large";
  song->bytes = std::move(bytes);
  return std::nullopt;
}

}  // namespace host
