/*
 * Converts looks to and from their names and steps through them. Parsing and the rule's text take
 * their order from kLooks and their names from LookName, while NextLook has a cycle of its own.
 */
#include "player/look/look.h"

#include <iterator>

namespace player {

std::string LookName(Look look) {
  switch (look) {
    case Look::kPixel:
      return "pixel";
    case Look::kSharp:
      return "sharp";
    case Look::kCrt:
      return "crt";
  }
  // Reached only by a value outside the enum.
  return "sharp";
}

namespace {
constexpr Look kLooks[] = {Look::kPixel, Look::kSharp, Look::kCrt};
}  // namespace

std::optional<Look> ParseLook(const std::string& name) {
  for (Look look : kLooks) {
    if (name == LookName(look)) return look;
  }
  return std::nullopt;
}

std::string LookRule() {
  std::string rule;
  for (size_t i = 0; i < std::size(kLooks); ++i) {
    // The last name gets " or " before it, the ones between get ", ".
    if (i > 0) rule += i + 1 == std::size(kLooks) ? " or " : ", ";
    rule += LookName(kLooks[i]);
  }
  return rule;
}

Look NextLook(Look look) {
  switch (look) {
    case Look::kPixel:
      return Look::kSharp;
    case Look::kSharp:
      return Look::kCrt;
    case Look::kCrt:
      return Look::kPixel;
  }
  return kDefaultLook;
}

std::string LookLine(Look look) { return "look: " + LookName(look); }

}  // namespace player
