#include "player/address_settings.h"

#include <map>
#include <optional>

namespace player {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// As browsers decode a query: "+" is a blank, %XX a byte; a "%" not
// followed by two hexadecimal digits stays as it is.
std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The DOS words: the value split at blanks (spaces, tabs, line ends).
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

constexpr std::string_view kKnownNames[] = {"t", "paused", "args", "machine", "clock"};

bool Known(const std::string& name) {
  for (std::string_view k : kKnownNames) {
    if (k == name) return true;
  }
  return false;
}

}  // namespace

AddressSettings SettingsFromQuery(std::string_view query, const ClockTime& local_time) {
  AddressSettings out;
  out.settings.clock = local_time;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::map<std::string, std::string> given;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string name = Decode(pair.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
    if (!Known(name)) continue;
    if (!given.emplace(name, value).second) {
      out.problem = GivenTwice(name);
      return out;
    }
  }
  RunSettings& s = out.settings;
  auto value = [&given](const char* name) -> const std::string* {
    const auto it = given.find(name);
    return it == given.end() ? nullptr : &it->second;
  };
  if (const std::string* t = value("t")) {
    const std::optional<double> seconds = ParseShowTime(*t);
    if (!seconds) {
      out.problem = Refusal("t", ShowTimeRule(), *t);
      return out;
    }
    s.start_seconds = *seconds;
  }
  if (const std::string* paused = value("paused")) {
    if (*paused != "0" && *paused != "1") {
      out.problem = Refusal("paused", "1 to hold the picture or 0 to play", *paused);
      return out;
    }
    s.paused = *paused == "1";
  }
  if (const std::string* args = value("args")) {
    // A NUL cannot reach a DOS program's command line (nor a C program's
    // arguments): rather than cut the words there, the address is refused.
    if (args->find('\0') != std::string::npos) {
      out.problem = "args: the DOS command line cannot hold a NUL character (%00)";
      return out;
    }
    s.words = Words(*args);
  }
  if (const std::string* machine = value("machine")) {
    if (const std::optional<std::string> problem = MachineProblem("machine", *machine)) {
      out.problem = *problem;
      return out;
    }
    s.machine = *machine;
  }
  if (const std::string* clock = value("clock")) {
    const std::optional<ClockTime> t = ParseClock(*clock);
    if (!t) {
      out.problem = Refusal("clock", ClockRule(), *clock);
      return out;
    }
    s.clock = *t;
  }
  return out;
}

}  // namespace player
