#include "player/look/look.h"

namespace host {

std::string LookName(Look look) {
  switch (look) {
    case Look::kPixel:
      return "pixel";
    case Look::kSharp:
      return "sharp";
    case Look::kCrt:
      return "crt";
  }
  return "sharp";
}

std::optional<Look> ParseLook(const std::string& name) {
  for (Look look : {Look::kPixel, Look::kSharp, Look::kCrt}) {
    if (name == LookName(look)) return look;
  }
  return std::nullopt;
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

}  // namespace host
