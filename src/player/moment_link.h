// A link to a moment of the show: the address's query with the show time
// shown (and "paused=1" when the picture is held), so that whoever opens
// it sees the same picture. Everything else the address gave (the start
// clock, the DOS words, the machine, names the page does not know) is kept
// as it was written.
#pragma once
#include <string>
#include <string_view>

namespace player {

// "?t=62.5&clock=12:00:00" from "?clock=12:00:00&t=5" at 62.46 s, playing.
// The time is given to a tenth of a second, as short as it reads ("t=62").
std::string MomentQuery(std::string_view query, double seconds, bool paused);
// What the line over the picture says: "link copied: ?t=62.5", or "no
// link copied" when the face could not copy one.
std::string LinkLine(const std::string& copied);

}  // namespace player
