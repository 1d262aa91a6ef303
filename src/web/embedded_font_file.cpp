// The page's font reader: the fonts are inside the page, decompressed at
// build time, under their Debian file names.
#include "machine/font_file.h"
#include "web/embedded_files.h"

namespace machine {

bool ReadFontFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  const size_t slash = path.find_last_of('/');
  const web::EmbeddedFile* f = web::FindEmbeddedFile(slash == std::string::npos ? path : path.substr(slash + 1));
  if (!f) {
    *error = "the page carries no font file " + path;
    return false;
  }
  bytes->assign(f->data, f->data + f->size);
  return true;
}

}  // namespace machine
