// The files the page carries inside its WebAssembly: the song and the
// console fonts (decompressed when the page was built).
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace web {

struct EmbeddedFile {
  std::string_view name;  // the font's file name, or "musiikki.s3m"
  const unsigned char* data;
  size_t size;
};

std::span<const EmbeddedFile> EmbeddedFiles();
// The file called `name`, or null.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);
// Writes the song into `dir` (in the page's memory file system), where the
// program finds it as its DOS folder's "musiikki.s3m".
void WriteSong(const std::string& dir);

}  // namespace web
