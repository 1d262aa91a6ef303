// The show in an SDL2 window, as player/watch_io.h's Viewer: each picture
// uploaded once at its own size and drawn in one nearest-neighbour pass
// into the largest 4:3 rectangle of the window, with vsync where the
// display offers it; the on-screen line drawn over it in the emulated PC's
// own 8x16 console font; keys sorted into the window's (fullscreen, F12),
// the controls, and the emulated keyboard's.
//
// Where the only OpenGL is a software rasteriser (a virtual machine, a
// remote desktop, Xvfb), SDL's own software renderer is used instead: it
// scales straight into the window's pixels, which costs a fraction of
// drawing through the emulated GPU.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "player/watch_io.h"
#include "machine/frame_sink.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct WindowOptions {
  int scale = 0;  // picture = scale x 320x240; 0 = the largest that fits the screen
  bool fullscreen = false;
  // Tests only: accept SDL's video drivers that show nothing (offscreen,
  // dummy). A person asking for a window must see one.
  bool allow_invisible_driver = false;
};

class SdlWindow final : public player::Viewer {
 public:
  static constexpr int kBaseWidth = 320;
  static constexpr int kBaseHeight = 240;

  // Null, with one line saying why in `error`, when no window can be
  // opened (the display, its video driver, the size asked for).
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string* error);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void Show(const machine::Frame& frame, double show_seconds) override;
  void Refresh() override { Present(); }
  void SetOverlay(const std::string& text, double opacity) override;
  void SetTitle(const std::string& title) override;
  void PollInput(player::ViewerInput& input) override;
  std::string renderer() const override { return renderer_name_; }

  // F12: both pictures of the frame shown (host/sdl/window_screenshot.h).
  void SaveScreenshots();

 private:
  SdlWindow() = default;
  bool CreateRenderer(std::string* error);
  void Present();
  void DrawOverlay(int x, int y, int scale);
  void ToggleFullscreen();
  bool HandleKey(bool down, int scancode, int modifiers, bool repeat, player::ViewerInput& input);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;
  SDL_Texture* overlay_texture_ = nullptr;
  std::string renderer_name_;
  int texture_w_ = 0, texture_h_ = 0;
  machine::Frame picture_;  // the last picture shown, for F12
  double picture_seconds_ = 0;
  std::string overlay_text_;
  double overlay_opacity_ = 0;
  int overlay_w_ = 0, overlay_h_ = 0;
  std::string title_;
  bool fullscreen_ = false;
};

// The largest integer scale whose 320x240 multiple fits in w x h (at least 1).
int LargestScaleThatFits(int w, int h);
// The largest 4:3 rectangle centred in w x h: x, y, width, height.
struct Rect43 {
  int x, y, w, h;
};
Rect43 FourThreeRect(int w, int h);
// True for a GL_RENDERER string of a software rasteriser.
bool IsSoftwareGl(const std::string& gl_renderer);

}  // namespace host
