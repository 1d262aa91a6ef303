/*
 * Builds the query of a link with the time first, then the pause, then the other pairs in the
 * order and spelling they came in, and words the line that reports the copy.
 */
#include "player/moment_link.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace player {
namespace {

// "62.5", "62" (no ".0"), from tenths of a second.
std::string Tenths(double seconds) {
  // Rounding to whole tenths before splitting lets a carry reach the seconds: 59.96 gives 600
  // tenths and reads "60". A negative time reads "0".
  const long tenths = std::lround(std::max(0.0, seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

}  // namespace

std::string MomentQuery(std::string_view query, double seconds, bool paused) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::string link = "?t=" + Tenths(seconds);
  if (paused) link += "&paused=1";
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The last pair has no '&' after it: npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    const std::string_view name = pair.substr(0, pair.find('='));
    // The time and the pause are the link's own now.
    if (pair.empty() || name == "t" || name == "paused") continue;
    link += "&";
    link += pair;
  }
  return link;
}

std::string LinkLine(const std::string& copied) {
  return copied.empty() ? "no link copied" : "link copied: " + copied;
}

}  // namespace player
