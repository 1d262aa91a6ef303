// The files the page carries inside its WebAssembly: the console fonts
// (decompressed when the page was built); the song it composes itself.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace web {

struct EmbeddedFile {
  std::string_view name;  // the font's file name
  const unsigned char* data;
  size_t size;
};

std::span<const EmbeddedFile> EmbeddedFiles();
// The file called `name`, or null.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);
// Composes the song into `dir` (in the page's memory file system), where
// the program finds it as its DOS folder's "musiikki.s3m"; the same bytes
// as the native build's song, since the composer counts only in integers.
void WriteSong(const std::string& dir);

}  // namespace web
