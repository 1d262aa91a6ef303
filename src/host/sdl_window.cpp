/*
 * Shows the machine's frames in a window and turns the window's input into scan codes and stop
 * requests. OnFrame only stores the picture and arms the pacer; the pacer's callback, AtPace, then
 * handles events, updates the title and draws. Present keeps the uploaded frame and its scaled
 * copy as textures between calls and rebuilds them when sizes change. Open must succeed first,
 * since drawing takes the window and renderer for granted.
 */
#include "host/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/png_file.h"
#include "host/run_stop.h"
#include "host/sdl_keys.h"
#include "host/stop_request.h"
#include "host/window_title.h"

namespace host {

int LargestScaleThatFits(int w, int h) {
  // 1920x1080 gives min(6, 4) = 4, a 1280x960 picture; a screen below 320x240 still gets 1.
  return std::max(1, std::min(w / SdlWindow::kBaseWidth, h / SdlWindow::kBaseHeight));
}

Rect43 FourThreeRect(int w, int h) {
  // The tighter side decides: 1920x1080 gives 1440x1080 at x = 240, and 1000x1000 gives 1000x750
  // at y = 125.
  const int width = std::min(w, h * 4 / 3);
  const int height = width * 3 / 4;
  return {(w - width) / 2, (h - height) / 2, width, height};
}

std::unique_ptr<SdlWindow> SdlWindow::Open(machine::Machine& pc, const WindowOptions& options, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  int scale = options.scale;
  if (scale <= 0) {
    // These bounds stand if SDL cannot report the display's, giving scale 3.
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = LargestScaleThatFits(usable.w, usable.h);
  }
  // From here a failing return runs the destructor, which skips null handles and balances the
  // SDL_InitSubSystem above.
  std::unique_ptr<SdlWindow> w(new SdlWindow(pc));
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow("beatflash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale,
                                kBaseHeight * scale, flags);
  w->fullscreen_ = options.fullscreen;
  if (w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  if (w->window_ && !w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  w->Present();
  return w;
}

// The callback captures this, so the object must stay at one address; Open keeps it on the heap
// and copying is deleted.
SdlWindow::SdlWindow(machine::Machine& pc) : pc_(pc), pacer_(pc, [this] { AtPace(); }) {}

SdlWindow::~SdlWindow() {
  // SDL_DestroyRenderer frees the renderer's textures too, so they must go first, and the renderer
  // before its window.
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::OnFrame(const machine::Frame& frame) {
  // A frame without pixels leaves the last picture up but still arms the pacer, so input and title
  // go on being served.
  if (!frame.pixels.empty()) {
    picture_ = frame.pixels;
    picture_w_ = frame.width;
    picture_h_ = frame.height;
    fresh_ = true;
  }
  pacer_.ArmNow();
}

void SdlWindow::AtPace() {
  HandleEvents();
  UpdateTitle();
  Present();
}

void SdlWindow::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
}

void SdlWindow::UpdateTitle() {
  const machine::MarkedStretch* part = pc_.markers().current();
  const std::string title = WindowTitle(machine::UnitsToSeconds(pc_.now()), part ? part->name : "");
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlWindow::SaveScreenshot() {
  if (picture_.empty()) return;
  machine::Frame frame;
  frame.width = picture_w_;
  frame.height = picture_h_;
  frame.pixels = picture_;
  const std::string name = ScreenshotName(machine::UnitsToSeconds(pc_.now()));
  if (const Problem problem = WritePng(name, frame, "the screenshot")) {
    PrintMessage(*problem);
  } else {
    PrintMessage("saved " + name);
  }
}

void SdlWindow::HandleEvents() {
  TakeStopRequest(pc_);  // Ctrl+C in the terminal
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // A second close must not schedule another stop.
        if (!closed_) {
          closed_ = true;
          StopShowAt(pc_, machine::UnitsToSeconds(pc_.now()));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
          if (!e.key.repeat) ToggleFullscreen();
          break;
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) {  // the host's key, not the program's
          if (down && !e.key.repeat) SaveScreenshot();
          break;
        }
        if (e.key.repeat) break;  // the emulated keyboard does not repeat
        // One key can yield several bytes, which must enter the queue in order, at the machine's
        // time rather than the host's.
        for (uint8_t b : Set1Bytes(e.key.keysym.scancode, down)) pc_.keyboard().QueueScanCode(pc_.now(), b);
        break;
      }
      default:
        break;
    }
  }
}

void SdlWindow::Present() {
  int out_w = 0, out_h = 0;
  // Pixels, not window units: the two differ on high-DPI displays.
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Rect43 r = FourThreeRect(out_w, out_h);
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  SDL_Texture* shown = nullptr;
  if (picture_w_ > 0 && picture_h_ > 0) {
    if (!frame_texture_ || frame_w_ != picture_w_ || frame_h_ != picture_h_) {
      if (frame_texture_) SDL_DestroyTexture(frame_texture_);
      frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture_w_,
                                         picture_h_);
      SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
      frame_w_ = picture_w_;
      frame_h_ = picture_h_;
      // A new texture holds no picture, so the upload below must run even without a new frame.
      fresh_ = true;
    }
    if (fresh_) {
      SDL_UpdateTexture(frame_texture_, nullptr, picture_.data(), picture_w_ * 4);
      fresh_ = false;
    }
    shown = frame_texture_;
    // Nearest-neighbour to whole multiples at least as big as the picture,
    // then smoothly down: sharp pixels without uneven widths.
    const int want_w = frame_w_ * std::max(1, (r.w + frame_w_ - 1) / frame_w_);
    // Rounds up: 200 rows into 960 take (960 + 199) / 200 = 5 copies, 1000 rows, which the last
    // step shrinks to 960.
    const int want_h = frame_h_ * std::max(1, (r.h + frame_h_ - 1) / frame_h_);
    if (!scaled_texture_ || scaled_w_ != want_w || scaled_h_ != want_h) {
      if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
      scaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, want_w, want_h);
      if (scaled_texture_) SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
      scaled_w_ = want_w;
      scaled_h_ = want_h;
    }
    // If the target cannot be made or selected, shown stays the plain frame texture and is
    // stretched straight to the window.
    if (scaled_texture_ && SDL_SetRenderTarget(renderer_, scaled_texture_) == 0) {
      SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
      // Drawing must return to the window before the clear below, which would otherwise wipe the
      // scaled copy.
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = scaled_texture_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown) SDL_RenderCopy(renderer_, shown, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
