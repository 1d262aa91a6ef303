// The window's drawings over the picture, in the console font: the
// on-screen line, the control bar (player/control_bar.h, placed by
// host/sdl/bar_layout.h) with what the pointer hovers over, and the help.
// They go to the window only, never into the picture the program drew.
#pragma once
#include <optional>
#include <string>

#include "host/sdl/bar_layout.h"
#include "host/sdl/console_text.h"
#include "player/control_bar.h"

struct SDL_Renderer;

namespace host {

// The line at the top left of the picture.
void DrawLine(SDL_Renderer* renderer, const ConsoleText& text, const Box& picture, int scale, const std::string& line,
              double opacity);
// The bar; `hover_x` is where the pointer is over the seek bar, if it is:
// the chapter whose mark it is near, or else the time there, shows above it.
void DrawBar(SDL_Renderer* renderer, const ConsoleText& text, const BarLayout& layout,
             const player::ControlBarState& bar, std::optional<int> hover_x);
// Every key and what it does, in a box in the middle of the picture.
void DrawHelp(SDL_Renderer* renderer, const ConsoleText& text, const Box& picture, int scale);

}  // namespace host
