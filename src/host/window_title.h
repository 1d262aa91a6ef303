// What the window's title and its F12 screenshots are called: the show
// time, and the part the show is in when the program has marked one.
#pragma once
#include <string>

namespace host {

// "beatflash  1:02  FirePart"; without a part, "beatflash  1:02".
std::string WindowTitle(double show_seconds, const std::string& part);
// "beatflash-01m02.50s.png": sorts in show order, no colon in the name.
std::string ScreenshotName(double show_seconds);

}  // namespace host
