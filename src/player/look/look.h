// How the picture is enlarged for watching: the three looks, their names
// on the command line and in the page's address, the order L cycles them
// in and the line that says which one is on.
#pragma once
#include <optional>
#include <string>

namespace player {

enum class Look {
  kPixel,  // nearest neighbour: every output pixel the source pixel under it
  kSharp,  // a whole-number enlargement, then an area-exact smooth step to the final size
  kCrt,    // scan lines, an aperture mask and a glow, as a VGA monitor shows it
};

constexpr Look kDefaultLook = Look::kSharp;

// "pixel", "sharp", "crt".
std::string LookName(Look look);
// The look of that name, or nothing.
std::optional<Look> ParseLook(const std::string& name);
// What a refusal says a look must be: "pixel, sharp or crt".
std::string LookRule();
// pixel -> sharp -> crt -> pixel.
Look NextLook(Look look);
// The on-screen line after L: "look: crt".
std::string LookLine(Look look);

}  // namespace player
