#include "player/cp437.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace player {

std::string ToCodePage437(const std::string& word) {
  bool ascii = true;
  for (unsigned char c : word) ascii = ascii && c < 0x80;
  if (ascii) return word;
  iconv_t cd = iconv_open("CP437", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return word;
  std::vector<char> in(word.begin(), word.end());
  std::vector<char> out(word.size() + 4);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  const size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // Not UTF-8, or a character code page 437 lacks: the bytes are taken raw.
  if (r == static_cast<size_t>(-1) || in_left != 0) return word;
  return std::string(out.data(), out.size() - out_left);
}

}  // namespace player
