// Command-line words for the DOS program: UTF-8 becomes code page 437;
// bytes that are not valid UTF-8 (raw code page 437) pass as they are.
#pragma once
#include <string>

namespace player {

std::string ToCodePage437(const std::string& word);

}  // namespace player
