// The looks' names and order for the page, from the player core: the page
// reads `look=` and cycles with L through these, as the window does.
#include <emscripten/emscripten.h>

#include <string>

#include "player/look/look.h"

extern "C" {

// The look of that name as its number, or -1.
EMSCRIPTEN_KEEPALIVE int bf_look_parse(const char* name) {
  const auto look = host::ParseLook(name ? name : "");
  return look ? static_cast<int>(*look) : -1;
}

EMSCRIPTEN_KEEPALIVE int bf_look_default() { return static_cast<int>(host::kDefaultLook); }

EMSCRIPTEN_KEEPALIVE int bf_look_next(int look) {
  return static_cast<int>(host::NextLook(static_cast<host::Look>(look)));
}

// The look's name ("crt"); the string lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* bf_look_name(int look) {
  static std::string name;
  name = host::LookName(static_cast<host::Look>(look));
  return name.c_str();
}

// The line shown after L ("look: crt"); the string lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* bf_look_line(int look) {
  static std::string line;
  line = host::LookLine(static_cast<host::Look>(look));
  return line.c_str();
}

}  // extern "C"
