/*
 * Looks a name up in lower case, first among the named keys and then, if it is one character long,
 * in the keyboard rows, where a key's place gives its code.
 */
#include "player/key_names.h"

#include <cctype>
#include <string>

#include "machine/keyboard.h"

namespace player {
namespace {

struct NamedKey {
  std::string_view name;
  uint8_t make;
};

constexpr NamedKey kNamedKeys[] = {
    {"esc", machine::scancode::kEsc}, {"space", machine::scancode::kSpace}, {"enter", machine::scancode::kEnter},
    {"tab", 0x0F},                    {"backspace", 0x0E},                  {"minus", 0x0C},
    {"equal", 0x0D},
};

// The rows of the main block: each key's make code follows the one on its left.
struct KeyRow {
  std::string_view keys;
  uint8_t first_make;
};
constexpr KeyRow kRows[] = {{"1234567890", 0x02}, {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

}  // namespace

uint8_t MakeCodeForKeyName(std::string_view raw) {
  std::string name;
  // tolower is undefined for a negative char, hence the cast.
  for (char c : raw) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.make;
  }
  if (name.size() != 1) return 0;
  for (const KeyRow& row : kRows) {
    // "e" is at place 2 in the row from 0x10, so its code is 0x12.
    if (const size_t i = row.keys.find(name[0]); i != std::string_view::npos)
      return static_cast<uint8_t>(row.first_make + i);
  }
  return 0;
}

}  // namespace player
