/*
 * Keeps one streaming texture the size of the destination, has the painter fill a picture of that
 * size, and copies it to the renderer. A change of size replaces the texture.
 */
#include "host/sdl/look_texture.h"

#include <SDL2/SDL.h>

namespace host {

LookTexture::~LookTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

bool LookTexture::Draw(SDL_Renderer* renderer, const machine::Frame& frame, player::Look look, const SDL_Rect& dest) {
  if (frame.pixels.empty() || dest.w <= 0 || dest.h <= 0) return false;
  bool fresh = false;
  if (!texture_ || width_ != dest.w || height_ != dest.h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, dest.w, dest.h);
    width_ = dest.w;
    height_ = dest.h;
    fresh = true;
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  const bool painted = painter_.Paint(frame.pixels.data(), frame.width, frame.height, frame.width, look, dest.w, dest.h);
  // A new texture has no contents yet, so it is filled even when the painter reports that it had
  // nothing to repaint.
  if (painted || fresh) SDL_UpdateTexture(texture_, nullptr, painter_.picture().data(), dest.w * 4);
  return SDL_RenderCopy(renderer, texture_, nullptr, &dest) == 0;
}

}  // namespace host
