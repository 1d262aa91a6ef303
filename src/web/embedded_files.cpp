/*
 * Looks up a carried file by its exact name, scanning the list in order, and composes the song
 * into a folder that lacks it.
 */
#include <cstdio>
#include <filesystem>
#include <vector>

#include "composer/song.h"
#include "web/embedded_files.h"

namespace web {

const EmbeddedFile* FindEmbeddedFile(std::string_view name) {
  for (const EmbeddedFile& f : EmbeddedFiles()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

void WriteSong(const std::string& dir) {
  const std::string path = dir + "/musiikki.s3m";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A song already there is kept, so a later call composes nothing.
  if (std::filesystem::exists(path, ec)) return;
  const std::vector<uint8_t> song = composer::ComposeMusiikki();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(song.data(), 1, song.size(), f);
    std::fclose(f);
  }
}

}  // namespace web
