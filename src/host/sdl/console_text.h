// Text in the emulated PC's own 8x16 console font, drawn by the window over
// the picture (the on-screen line, the control bar, the help): the 256
// glyphs in code page 437 order in one texture, each letter one copy of
// its cell, tinted and faded by the renderer.
#pragma once
#include <cstdint>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

class ConsoleText {
 public:
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;

  explicit ConsoleText(SDL_Renderer* renderer);
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

  // `text` (code page 437 bytes) with its top left at x, y, each cell
  // `scale` times its size, in `rgb` at `alpha` (0..255).
  void Draw(int x, int y, int scale, std::string_view text, uint32_t rgb, uint8_t alpha) const;

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* glyphs_ = nullptr;
};

}  // namespace host
