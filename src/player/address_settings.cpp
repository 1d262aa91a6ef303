#include "player/address_settings.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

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

}  // namespace

AddressSettings SettingsFromQuery(std::string_view query, const ClockTime& local_time) {
  AddressSettings out;
  RunSettings& s = out.settings;
  s.clock = local_time;
  // Each setting the address may give, read into `s`; a problem when it cannot be.
  using Reader = std::function<std::optional<std::string>(const std::string&)>;
  const std::map<std::string, Reader> readers = {
      {"t",
       [&s](const std::string& v) -> std::optional<std::string> {
         const std::optional<double> seconds = ParseShowTime(v);
         if (!seconds) return Refusal("t", ShowTimeRule(), v);
         s.start_seconds = *seconds;
         return std::nullopt;
       }},
      {"paused",
       [&s](const std::string& v) -> std::optional<std::string> {
         if (v != "0" && v != "1") return Refusal("paused", "1 to hold the picture or 0 to play", v);
         s.paused = v == "1";
         return std::nullopt;
       }},
      {"args",
       [&s](const std::string& v) -> std::optional<std::string> {
         // A NUL cannot reach a DOS program's command line (nor a C
         // program's arguments): rather than cut the words there, the
         // address is refused.
         if (v.find('\0') != std::string::npos) return "args: the DOS command line cannot hold a NUL character (%00)";
         s.words = Words(v);
         return std::nullopt;
       }},
      {"machine",
       [&s](const std::string& v) -> std::optional<std::string> {
         if (std::optional<std::string> problem = MachineProblem("machine", v)) return problem;
         s.machine = v;
         return std::nullopt;
       }},
      {"clock",
       [&s](const std::string& v) -> std::optional<std::string> {
         const std::optional<ClockTime> t = ParseClock(v);
         if (!t) return Refusal("clock", ClockRule(), v);
         s.clock = *t;
         return std::nullopt;
       }},
  };
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::pair<std::string, std::string>> given;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    std::string name = Decode(pair.substr(0, eq));
    if (!readers.contains(name)) continue;
    for (const auto& [seen, value] : given) {
      if (seen == name) {
        out.problem = GivenTwice(name);
        return out;
      }
    }
    given.emplace_back(std::move(name), eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1)));
  }
  // In the order of the readers, so that a problem named is the same whatever the order given.
  for (const auto& [name, read] : readers) {
    for (const auto& [setting, value] : given) {
      if (setting != name) continue;
      if (std::optional<std::string> problem = read(value)) {
        out.problem = *problem;
        return out;
      }
    }
  }
  return out;
}

}  // namespace player
