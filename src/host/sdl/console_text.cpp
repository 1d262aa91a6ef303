/*
 * Builds one texture of 256 glyphs, 16 to a row, when constructed, and draws text by copying one
 * cell per byte from it. Tint and opacity are set on that shared texture before each text. Without
 * the texture, drawing does nothing.
 */
#include "host/sdl/console_text.h"

#include <SDL2/SDL.h>

#include <vector>

#include "machine/vga_fonts.h"

namespace host {
namespace {

constexpr int kGlyphsPerRow = 16;

}  // namespace

ConsoleText::ConsoleText(SDL_Renderer* renderer) : renderer_(renderer) {
  const machine::VgaFonts& fonts = machine::SystemFonts();
  const int w = kGlyphsPerRow * kCellWidth, h = 256 / kGlyphsPerRow * kCellHeight;
  // Every pixel is white and only alpha differs, so the colour set in Draw multiplies to exactly
  // that colour.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0x00FFFFFF);
  for (int c = 0; c < 256; ++c) {
    const int x0 = c % kGlyphsPerRow * kCellWidth, y0 = c / kGlyphsPerRow * kCellHeight;
    for (int row = 0; row < kCellHeight; ++row) {
      for (int bit = 0; bit < kCellWidth; ++bit) {
        if (fonts.glyph8x16[c][row] & (0x80 >> bit)) pixels[static_cast<size_t>(y0 + row) * w + x0 + bit] = 0xFFFFFFFF;
      }
    }
  }
  glyphs_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!glyphs_) return;
  SDL_UpdateTexture(glyphs_, nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(glyphs_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(glyphs_, SDL_ScaleModeNearest);
}

ConsoleText::~ConsoleText() {
  if (glyphs_) SDL_DestroyTexture(glyphs_);
}

void ConsoleText::Draw(int x, int y, int scale, std::string_view text, uint32_t rgb, uint8_t alpha) const {
  if (!glyphs_ || alpha == 0) return;
  SDL_SetTextureColorMod(glyphs_, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  SDL_SetTextureAlphaMod(glyphs_, alpha);
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes from 0x80 up would turn negative as plain char on many platforms and point outside the
    // texture. Byte 65 is column 1, row 4: its cell starts at 8, 64.
    const int c = static_cast<unsigned char>(text[i]);
    const SDL_Rect from{c % kGlyphsPerRow * kCellWidth, c / kGlyphsPerRow * kCellHeight, kCellWidth, kCellHeight};
    const SDL_Rect to{x + static_cast<int>(i) * kCellWidth * scale, y, kCellWidth * scale, kCellHeight * scale};
    SDL_RenderCopy(renderer_, glyphs_, &from, &to);
  }
}

}  // namespace host
