// The sharp and crt looks in the window: the picture painted at the size it
// is shown by the look painter (player/look/look_painter.h), which F12 and
// the recorder use too, and copied to the window one pixel for one. A
// picture painted already is not painted or uploaded again.
#pragma once
#include "machine/frame_sink.h"
#include "player/look/look_painter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace host {

class LookTexture {
 public:
  LookTexture() = default;
  ~LookTexture();
  LookTexture(const LookTexture&) = delete;
  LookTexture& operator=(const LookTexture&) = delete;

  // Draws `frame` in `look` (sharp or crt) into `dest`; false when it
  // cannot (no texture of that size), and the caller draws it plainly.
  bool Draw(SDL_Renderer* renderer, const machine::Frame& frame, player::Look look, const SDL_Rect& dest);

 private:
  player::LookPainter painter_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace host
