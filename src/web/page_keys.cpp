#include "web/page_keys.h"

#include <string>

#include "player/key_names.h"

namespace web {
namespace {

using player::Control;

struct ControlKey {
  std::string_view code;
  Control control;
};
// As the window places them (Esc ends the show: a page has no close button).
// The page names two chords itself: "AltEnter" and "Question" (the key
// that types "?", wherever the layout puts it).
constexpr ControlKey kControlKeys[] = {
    {"Space", Control::kPause},      {"ArrowLeft", Control::kBack},      {"ArrowRight", Control::kForward},
    {"PageUp", Control::kPreviousPart}, {"PageDown", Control::kNextPart}, {"Home", Control::kRestart},
    {"ArrowUp", Control::kVolumeUp},  {"ArrowDown", Control::kVolumeDown}, {"KeyM", Control::kMute},
    {"KeyL", Control::kLook},         {"Tab", Control::kInsideView},
    {"KeyF", Control::kFullScreen},   {"F11", Control::kFullScreen},   {"AltEnter", Control::kFullScreen},
    {"F12", Control::kScreenshot},    {"F1", Control::kHelp},          {"Question", Control::kHelp},
    {"Escape", Control::kEnd},
};

// "KeyA" -> "a", "Digit1" -> "1", "Enter" -> "enter".
std::string CoreName(std::string_view code) {
  for (std::string_view prefix : {std::string_view("Key"), std::string_view("Digit")}) {
    if (code.size() == prefix.size() + 1 && code.substr(0, prefix.size()) == prefix) return std::string(code.substr(prefix.size()));
  }
  return std::string(code);
}

}  // namespace

bool PageHasKeyFor(player::Control control) {
  for (const ControlKey& k : kControlKeys) {
    if (k.control == control) return true;
  }
  return false;
}

std::optional<PageKey> PageKeyFor(std::string_view code) {
  for (const ControlKey& k : kControlKeys) {
    if (k.code == code) return PageKey{k.control, 0};
  }
  if (const uint8_t make = player::MakeCodeForKeyName(CoreName(code))) return PageKey{std::nullopt, make};
  return std::nullopt;
}

}  // namespace web
