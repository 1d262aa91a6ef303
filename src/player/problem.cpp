#include "player/problem.h"

#include <cstdio>

namespace player {

void PrintMessage(std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}

std::string ShownPath(const std::filesystem::path& path) {
  constexpr size_t kWhole = 120, kHead = 40, kTail = 60;
  const std::string& text = path.native();
  if (text.size() <= kWhole) return text;
  // Cut between characters, never inside a UTF-8 sequence.
  auto continuation = [&text](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  size_t head = kHead;
  while (head > 0 && continuation(head)) --head;
  size_t tail = text.size() - kTail;
  while (tail < text.size() && continuation(tail)) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}

}  // namespace player
