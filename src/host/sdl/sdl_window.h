// The show in an SDL2 window, as player/watch_io.h's Viewer: each picture
// drawn into the largest 4:3 rectangle of the window in the look chosen
// (pixel: uploaded once at its own size and scaled in one nearest-neighbour
// pass; sharp and crt: host/sdl/look_texture.h), with vsync where the
// display offers it; the on-screen line, the control bar and the help drawn
// over the show's picture in the emulated PC's own 8x16 console font
// (host/sdl/bar_drawing.h), whatever the look; keys sorted into the controls
// and the emulated keyboard's, and the pointer's presses and drags on the
// bar sent as controls and seeks.
//
// Where the only OpenGL is a software rasteriser (a virtual machine, a
// remote desktop, Xvfb), SDL's own software renderer is used instead: it
// scales straight into the window's pixels, which costs a fraction of
// drawing through the emulated GPU.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/bar_layout.h"
#include "host/sdl/console_text.h"
#include "host/sdl/look_texture.h"
#include "machine/frame_sink.h"
#include "player/watch_io.h"

struct SDL_Window;
union SDL_Event;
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
  void SetSidePicture(const machine::Frame* picture, bool alone) override;
  void SetOverlay(const std::string& text, double opacity) override;
  void SetTitle(const std::string& title) override;
  void SetLook(player::Look look) override;
  void SetControlBar(const player::ControlBarState& bar) override;
  bool SetFullScreen(bool on) override;
  // F12: both pictures of the frame shown, in the look (host/sdl/window_screenshot.h).
  std::string SaveScreenshot() override;
  void PollInput(player::ViewerInput& input) override;
  std::string renderer() const override { return renderer_name_; }

 private:
  SdlWindow() = default;
  bool CreateRenderer(std::string* error);
  void Present();
  void WidenForSide(bool wide);
  void ShowCursorWhileNeeded();
  bool HandleKey(bool down, int scancode, int modifiers, bool repeat, player::ViewerInput& input);
  void HandlePointer(const SDL_Event& e, player::ViewerInput& input);
  // A pointer position in window coordinates, in the renderer's pixels.
  void ToPixels(int& x, int& y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;
  std::unique_ptr<ConsoleText> text_;
  std::string renderer_name_;
  int texture_w_ = 0, texture_h_ = 0;
  // The inside view: beside the show (the window twice as wide while it
  // fits the screen), or alone in its place.
  SDL_Texture* side_texture_ = nullptr;
  int side_w_ = 0, side_h_ = 0;
  bool side_shown_ = false, side_alone_ = false, widened_ = false;
  machine::Frame picture_;  // the last picture shown, for F12
  double picture_seconds_ = 0;
  std::string overlay_text_;
  double overlay_opacity_ = 0;
  std::string title_;
  bool fullscreen_ = false;
  player::Look look_ = player::Look::kPixel;
  LookTexture look_texture_;
  // The control bar: as the session last described it, where it was drawn
  // (for the pointer), the widest texts it takes, and what the pointer does.
  player::ControlBarState bar_;
  BarLayout layout_;
  BarTexts bar_texts_;
  std::optional<int> hover_x_;  // the pointer over the seek bar
  bool dragging_ = false;
};

// The largest integer scale whose 320x240 multiple fits in w x h (at least 1).
int LargestScaleThatFits(int w, int h);
// The largest 4:3 rectangle centred in w x h.
Box FourThreeRect(int w, int h);
// The largest rectangle of two 4:3 halves side by side (8:3) centred in w x h.
Box TwoPictureRect(int w, int h);
// The console cell scale of the texts over a picture `picture_h` high: one
// cell per 400 lines of it (twice as large at 800, and so on).
int TextScale(int picture_h);
// True for a GL_RENDERER string of a software rasteriser.
bool IsSoftwareGl(const std::string& gl_renderer);

}  // namespace host
