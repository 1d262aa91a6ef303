// Reads one console font file whole. Debian ships the fonts gzip-compressed;
// the native build reads them through zlib (plain files pass as they are),
// the browser build carries them decompressed and has its own reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// The file's bytes, decompressed; false with a message in `error` when it
// cannot be read.
bool ReadFontFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace machine
