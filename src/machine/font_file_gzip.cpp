/*
 * Inflates a font file through zlib, chunk by chunk, into the caller's vector.
 */
#include <zlib.h>

#include "machine/font_file.h"

namespace machine {

bool ReadFontFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read font file " + path;
    return false;
  }
  // Cleared only once the file is open.
  bytes->clear();
  uint8_t chunk[4096];
  int got = 0;
  while ((got = gzread(f, chunk, sizeof chunk)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  // gzread ends with 0, or -1 on error; chunks already appended then stay.
  const bool ok = got == 0;
  if (!ok) *error = "cannot decompress font file " + path;
  gzclose(f);
  return ok;
}

}  // namespace machine
