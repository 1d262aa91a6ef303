/*
 * Opens the show's window, draws the picture with its side view and overlays, and turns SDL events
 * into calls on a ViewerInput. Show uploads a frame, keeps a copy and presents it; the setters for
 * the look, the overlay, the side picture and the bar store state that the next Present draws.
 * Present also saves the bar's layout, against which HandlePointer tests the pointer. Keys go
 * first to the window's controls, and what these don't claim goes to the emulated keyboard as scan
 * code bytes. Open must succeed before anything else, since the rest relies on the renderer it
 * made.
 */
#include "host/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/sdl/bar_drawing.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/window_screenshot.h"
#include "player/window_title.h"

namespace host {
namespace {

// The display SDL was asked to open, as the person set it.
std::string DisplayName() {
  const char* x11 = std::getenv("DISPLAY");
  if (x11 && *x11) return x11;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) return wayland;
  return "(none)";
}

// Video drivers that open windows nobody can see.
bool InvisibleDriver(const char* driver) {
  // SDL gives no driver name when no video driver is running, which shows no window either.
  if (!driver) return true;
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, name) == 0) return true;
  }
  return false;
}

// The GL_RENDERER string of the context the renderer made current.
std::string GlRendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  // The function is looked up at run time and works only while a GL context is current, so the
  // caller asks only after an OpenGL renderer was made.
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The controls' keys, as video players place them (which controls repeat
// when held is the core's).
using player::Control;
// HandleKey searches the table by key, so two keys may share a control, as F and F11 do. A key
// listed here never reaches the emulated program.
struct ControlKey {
  SDL_Scancode key;
  Control control;
};
constexpr ControlKey kControlKeys[] = {
    {SDL_SCANCODE_SPACE, Control::kPause},       {SDL_SCANCODE_LEFT, Control::kBack},
    {SDL_SCANCODE_RIGHT, Control::kForward},     {SDL_SCANCODE_PAGEUP, Control::kPreviousPart},
    {SDL_SCANCODE_PAGEDOWN, Control::kNextPart}, {SDL_SCANCODE_HOME, Control::kRestart},
    {SDL_SCANCODE_UP, Control::kVolumeUp},       {SDL_SCANCODE_DOWN, Control::kVolumeDown},
    {SDL_SCANCODE_M, Control::kMute},            {SDL_SCANCODE_TAB, Control::kInsideView},
    {SDL_SCANCODE_L, Control::kLook},            {SDL_SCANCODE_R, Control::kClip},
    {SDL_SCANCODE_F, Control::kFullScreen},      {SDL_SCANCODE_F11, Control::kFullScreen},
    {SDL_SCANCODE_F12, Control::kScreenshot},    {SDL_SCANCODE_F1, Control::kHelp},
};

// The longest texts the bar shows in a show of this outline.
BarTexts WidestTexts(const player::ControlBarState& bar) {
  // The time is measured with the position at the end of the show, and the part text for each
  // chapter in turn, keeping the longest. With no chapters the part text counts as 0 characters.
  player::ShowPosition at;
  at.seconds = at.total = bar.total;
  BarTexts texts{player::TimeAgainstTotal(at).size(), 0};
  at.part_count = static_cast<int>(bar.chapters.size());
  for (const player::Chapter& c : bar.chapters) {
    at.part_number = c.number;
    at.part_name = c.name;
    texts.part_chars = std::max(texts.part_chars, player::PartText(at).size());
  }
  return texts;
}

}  // namespace

// Whole multiples only, rounded down by the smaller of the two directions. The result is 1 even
// where the base size does not fit.
int LargestScaleThatFits(int w, int h) {
  return std::max(1, std::min(w / SdlWindow::kBaseWidth, h / SdlWindow::kBaseHeight));
}

// Two 4:3 pictures side by side make 8:3. The width is rounded down to an even number so that it
// halves exactly: 1920x1080 gives 1920x720 at y 180, each half 960x720.
Box TwoPictureRect(int w, int h) {
  const int width = std::min(w, h * 8 / 3) / 2 * 2;
  const int height = width * 3 / 8;
  return {(w - width) / 2, (h - height) / 2, width, height};
}

// The largest 4:3 box, centred: 1920x1080 gives 1440x1080 at x 240, with black to the left and
// right.
Box FourThreeRect(int w, int h) {
  const int width = std::min(w, h * 4 / 3);
  const int height = width * 3 / 4;
  return {(w - width) / 2, (h - height) / 2, width, height};
}

// Text grows in whole steps with the picture: height 1080 gives 2, and below 800 it stays 1.
int TextScale(int picture_h) { return std::max(1, picture_h / 400); }

bool IsSoftwareGl(const std::string& gl_renderer) {
  // Searched for anywhere in the string, as drivers put further details around these names.
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SwiftShader"}) {
    if (gl_renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string* error) {
  const std::string display = DisplayName();
  // Only one kind of display given: its driver or nothing, rather than SDL
  // trying the others in turn, printing their complaints, and ending at one
  // that shows no window. A driver the person chose is theirs.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
  // Runs before SDL_InitSubSystem, which picks the driver. With both displays given, or neither,
  // SDL chooses for itself.
  if (!std::getenv("SDL_VIDEODRIVER") && has_x11 != has_wayland)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 ? "x11" : "wayland");
  // A Wayland display named relative to a runtime folder that is not set
  // cannot be opened; its library would say so on standard error itself.
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  // A Wayland name that starts with '/' is a full socket path and needs no runtime folder.
  if (has_wayland && !has_x11 && wayland[0] != '/' && !(runtime_dir && *runtime_dir)) {
    *error = "cannot open the display " + display + " (XDG_RUNTIME_DIR is not set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = "cannot open the display " + display + " (" + SDL_GetError() + ")";
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());  // from here its destructor balances the init
  const char* driver = SDL_GetCurrentVideoDriver();
  // Can only be checked after the init, when SDL has settled on a driver. Returning here destroys
  // `w`, which undoes the init.
  if (InvisibleDriver(driver) && !options.allow_invisible_driver) {
    *error = "cannot open the display " + display + ": SDL's video driver '" + (driver ? driver : "") +
             "' shows no window";
    return nullptr;
  }
  SDL_Rect bounds{0, 0, 1024, 768};
  SDL_GetDisplayBounds(0, &bounds);
  int scale = options.scale;
  // A scale of 0 or less asks for the largest that fits the usable area, without panels and docks.
  // A given scale is held against the whole screen instead, and not checked in full screen, where
  // the window takes the desktop's size.
  if (scale <= 0) {
    SDL_Rect usable = bounds;
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = LargestScaleThatFits(usable.w, usable.h);
  } else if (!options.fullscreen && (kBaseWidth * scale > bounds.w || kBaseHeight * scale > bounds.h)) {
    *error = "--scale " + std::to_string(scale) + " asks for a " + std::to_string(kBaseWidth * scale) + "x" +
             std::to_string(kBaseHeight * scale) + " window; the screen of " + display + " is " +
             std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + " (--scale " +
             std::to_string(LargestScaleThatFits(bounds.w, bounds.h)) + " fits)";
    return nullptr;
  }
  // With high-DPI allowed, the renderer's output can have more pixels than the window has units.
  // Drawing therefore asks for the output size, and pointer positions go through ToPixels.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow("beatflash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale,
                                kBaseHeight * scale, flags);
  if (!w->window_ || !w->CreateRenderer(error)) {
    if (error->empty()) error->assign(SDL_GetError());
    *error = "cannot open a " + std::to_string(kBaseWidth * scale) + "x" + std::to_string(kBaseHeight * scale) +
             " window on " + display + " (" + *error + ")";
    return nullptr;
  }
  w->fullscreen_ = options.fullscreen;
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  // No frame has come yet, so this first picture is black but for the overlays.
  w->Present();
  return w;
}

bool SdlWindow::CreateRenderer(std::string* error) {
  // Read before any renderer is made: a renderer chosen through the hint is kept even if its GL
  // runs in software.
  const bool chosen_by_user = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    renderer_name_ = info.name ? info.name : "";
    // rfind at position 0 is a prefix test, so it takes SDL's "opengl" as well as "opengles2".
    // Other renderers have no GL context to ask.
    const std::string gl = renderer_name_.rfind("opengl", 0) == 0 ? GlRendererName() : "";
    // GL emulated on the processor is given up for SDL's own software renderer below, which also
    // serves when no accelerated renderer could be made.
    if (!chosen_by_user && IsSoftwareGl(gl)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    } else {
      if (!gl.empty()) renderer_name_ += " (" + gl + ")";
      if (info.flags & SDL_RENDERER_PRESENTVSYNC) renderer_name_ += ", vsync";
    }
  }
  if (!renderer_) {
    // The window's pixels straight to the display (X11 shared memory), not
    // through a GL texture, which SDL would otherwise put behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    renderer_name_ = "software";
  }
  if (!renderer_) {
    *error = SDL_GetError();
    return false;
  }
  // The glyph texture belongs to the renderer, so this waits until the final one is chosen.
  text_ = std::make_unique<ConsoleText>(renderer_);
  return true;
}

SdlWindow::~SdlWindow() {
  text_.reset();
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  if (side_texture_) SDL_DestroyTexture(side_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::Show(const machine::Frame& frame, double show_seconds) {
  if (frame.pixels.empty()) return;
  // The texture is made again only when the frame's size changes. After a failed creation it is
  // null, so the next frame tries again.
  if (!frame_texture_ || texture_w_ != frame.width || texture_h_ != frame.height) {
    if (frame_texture_) SDL_DestroyTexture(frame_texture_);
    frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                       frame.height);
    if (frame_texture_) SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
    texture_w_ = frame.width;
    texture_h_ = frame.height;
  }
  if (frame_texture_) SDL_UpdateTexture(frame_texture_, nullptr, frame.pixels.data(), frame.width * 4);
  picture_.width = frame.width;
  picture_.height = frame.height;
  // The pixels are copied because Present and SaveScreenshot need them after this call, when the
  // window is uncovered or resized or another look is painted.
  picture_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  picture_.time = frame.time;
  picture_seconds_ = show_seconds;
  Present();
}

void SdlWindow::SetSidePicture(const machine::Frame* picture, bool alone) {
  const bool shown = picture && !picture->pixels.empty();
  // The window is resized only when the view appears, goes or changes between beside and alone,
  // not for each new picture. The old flags are compared here, so they are updated afterwards.
  if (shown != side_shown_ || alone != side_alone_) WidenForSide(shown && !alone);
  side_shown_ = shown;
  side_alone_ = alone;
  if (!shown) return;
  if (!side_texture_ || side_w_ != picture->width || side_h_ != picture->height) {
    if (side_texture_) SDL_DestroyTexture(side_texture_);
    side_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      picture->width, picture->height);
    if (side_texture_) SDL_SetTextureScaleMode(side_texture_, SDL_ScaleModeNearest);
    side_w_ = picture->width;
    side_h_ = picture->height;
  }
  if (side_texture_) SDL_UpdateTexture(side_texture_, nullptr, picture->pixels.data(), picture->width * 4);
}

// The view beside the show takes as much room again: the window widens to
// twice its width when the screen has it, and narrows back after.
void SdlWindow::WidenForSide(bool wide) {
  // `widened_` records that the window was doubled here, so narrowing never halves a window that
  // was not widened first.
  if (fullscreen_ || wide == widened_) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable);
  // A window 1280 wide would need 2560 and stays as it is on a 1920 screen; Present then fits both
  // pictures into the width there is.
  if (wide && 2 * w > usable.w) return;
  SDL_SetWindowSize(window_, wide ? 2 * w : w / 2, h);
  widened_ = wide;
}

void SdlWindow::SetOverlay(const std::string& text, double opacity) {
  overlay_text_ = text;
  overlay_opacity_ = opacity;
}

void SdlWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlWindow::SetLook(player::Look look) { look_ = look; }

void SdlWindow::SetControlBar(const player::ControlBarState& bar) {
  // The widths depend on the show's outline and not on the current position, so the pieces keep
  // their places while the time runs.
  if (bar.chapters.size() != bar_.chapters.size() || bar.total != bar_.total) bar_texts_ = WidestTexts(bar);
  bar_ = bar;
  ShowCursorWhileNeeded();
}

void SdlWindow::Present() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // A side picture whose texture could not be made counts as not shown, and the show takes the
  // whole window.
  const bool beside = side_shown_ && side_texture_ && !side_alone_;
  const bool alone = side_shown_ && side_texture_ && side_alone_;
  Box r = FourThreeRect(out_w, out_h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (beside) {
    const Box both = TwoPictureRect(out_w, out_h);
    // `r` becomes the left half, and the text scale, the bar and the help below follow it, so they
    // lie over the show and not over the side view.
    r = {both.x, both.y, both.w / 2, both.h};
    const SDL_Rect side{both.x + both.w / 2, both.y, both.w / 2, both.h};
    SDL_RenderCopy(renderer_, side_texture_, nullptr, &side);
  }
  const SDL_Rect dest{r.x, r.y, r.w, r.h};
  if (alone) {
    SDL_RenderCopy(renderer_, side_texture_, nullptr, &dest);
  } else {
    // The pixel look is the frame's own texture stretched by SDL. The other looks fall back to it
    // when LookTexture cannot draw, for example before the first frame.
    const bool drawn = look_ != player::Look::kPixel && look_texture_.Draw(renderer_, picture_, look_, dest);
    if (frame_texture_ && !drawn) SDL_RenderCopy(renderer_, frame_texture_, nullptr, &dest);
  }
  const int scale = TextScale(r.h);
  // Kept for HandlePointer, so that a press is tested against the bar as last drawn.
  layout_ = LayOutBar(r, scale, bar_texts_);
  DrawLine(renderer_, *text_, r, scale, overlay_text_, overlay_opacity_);
  if (bar_.help) DrawHelp(renderer_, *text_, r, scale);
  DrawBar(renderer_, *text_, layout_, bar_, hover_x_);
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::SetFullScreen(bool on) {
  // `fullscreen_` changes only when SDL succeeds, so the caller gets the state the window is
  // really in.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  ShowCursorWhileNeeded();
  return fullscreen_;
}

// On the whole screen the pointer shows only while the bar does.
void SdlWindow::ShowCursorWhileNeeded() {
  const int wanted = !fullscreen_ || bar_.opacity > 0 ? SDL_ENABLE : SDL_DISABLE;
  // SDL_QUERY reads the state without changing it, so SDL is called on only for a real change.
  if (SDL_ShowCursor(SDL_QUERY) != wanted) SDL_ShowCursor(wanted);
}

std::string SdlWindow::SaveScreenshot() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // The size is that of the show alone in the window, even while a side view shares it. The files
  // are made from the stored frame and not read back from the window.
  const Box r = FourThreeRect(out_w, out_h);
  const std::vector<std::filesystem::path> saved = SaveWindowScreenshots(picture_, picture_seconds_, r.w, r.h, look_);
  return saved.empty() ? "" : saved.front().filename().string();
}

// The window's own keys and the controls; false for the program's keys.
bool SdlWindow::HandleKey(bool down, int scancode, int modifiers, bool repeat, player::ViewerInput& input) {
  const auto key = static_cast<SDL_Scancode>(scancode);
  // Tested before the table so that Alt+Enter never reaches the program. The release is claimed as
  // well, or the program would see a release without its press.
  if (key == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT)) {
    if (down && !repeat) input.OnControl(Control::kFullScreen);
    return true;
  }
  for (const ControlKey& c : kControlKeys) {
    if (c.key != key) continue;
    // A held key acts again only for controls marked as repeating; its other repeats and its
    // release are swallowed, since the key is the window's either way.
    if (down && (player::Describe(c.control).repeats || !repeat)) input.OnControl(c.control);
    return true;
  }
  return false;
}

void SdlWindow::PollInput(player::ViewerInput& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        input.OnClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && hover_x_) hover_x_.reset();  // no label left behind
        // Redraws from the stored pictures at once, as the next frame may be long in coming while
        // paused.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_LEAVE)
          Present();
        break;
      case SDL_TEXTINPUT:
        // "?" is typed with different keys on different layouts: the text
        // says it was typed.
        if (std::strcmp(e.text.text, "?") == 0) input.OnControl(Control::kHelp);
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
        HandlePointer(e, input);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // The window's keys are tried before the repeat test below, because some controls do
        // repeat while held.
        if (HandleKey(down, e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0, input)) break;
        if (e.key.repeat) break;  // the emulated keyboard does not repeat
        // Extended keys give more than one byte, in order: right Ctrl sends 0xE0 0x1D when pressed
        // and 0xE0 0x9D when released.
        for (uint8_t b : Set1Bytes(e.key.keysym.scancode, down)) input.OnProgramKey(b);
        break;
      }
      default:
        break;
    }
  }
}

void SdlWindow::ToPixels(int& x, int& y) const {
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // A window of 1280 units with 2560 pixels of output turns x 100 into 200. A window without size
  // leaves the position as it is.
  if (win_w > 0 && win_h > 0) {
    x = x * out_w / win_w;
    y = y * out_h / win_h;
  }
}

// The pointer over the picture shows the bar; a press on one of its
// buttons is that control, a press or drag on the seek bar seeks there, the
// wheel over the bar turns the volume.
void SdlWindow::HandlePointer(const SDL_Event& e, player::ViewerInput& input) {
  input.OnPointer();
  int x = 0, y = 0;
  if (e.type == SDL_MOUSEMOTION) {
    x = e.motion.x;
    y = e.motion.y;
  } else if (e.type == SDL_MOUSEWHEEL) {
    // A wheel event's x and y are the amount turned, so the pointer's place is asked for
    // separately.
    SDL_GetMouseState(&x, &y);
  } else {
    x = e.button.x;
    y = e.button.y;
  }
  ToPixels(x, y);
  const BarPiece piece = layout_.At(x, y);
  // SeekFraction clamps, so a drag past either end of the track stays at that end.
  const double at = player::SeekFromFraction(layout_.SeekFraction(x), bar_.total);
  // While dragging, the label follows the pointer even when it leaves the seek bar.
  const std::optional<int> hover = piece == BarPiece::kSeek || dragging_ ? std::optional<int>(x) : std::nullopt;
  const bool hover_changed = hover != hover_x_;
  hover_x_ = hover;

  if (e.type == SDL_MOUSEMOTION) {
    if (dragging_) input.OnSeekDrag(at, false);
  } else if (e.type == SDL_MOUSEWHEEL) {
    if (piece != BarPiece::kNone && e.wheel.y != 0) input.OnControl(e.wheel.y > 0 ? Control::kVolumeUp : Control::kVolumeDown);
  } else if (e.button.button == SDL_BUTTON_LEFT && e.type == SDL_MOUSEBUTTONUP) {
    // Letting go anywhere ends the drag. The true marks the final position; moves and the first
    // press pass false.
    if (dragging_) input.OnSeekDrag(at, true);
    dragging_ = false;
  } else if (e.button.button == SDL_BUTTON_LEFT && bar_.opacity > 0) {
    switch (piece) {
      case BarPiece::kPlay: input.OnControl(Control::kPause); break;
      case BarPiece::kSeek:
        // A show with no length has nowhere to seek to, so no drag begins.
        if (bar_.total > 0) {
          dragging_ = true;
          input.OnSeekDrag(at, false);
        }
        break;
      case BarPiece::kVolume: input.OnControl(Control::kMute); break;
      case BarPiece::kFullScreen: input.OnControl(Control::kFullScreen); break;
      case BarPiece::kHelp: input.OnControl(Control::kHelp); break;
      case BarPiece::kNone:
        if (bar_.help) input.OnControl(Control::kHelp);  // a press beside the help takes it away
        break;
      // The time and part texts are not buttons.
      default: break;
    }
  }
  // Comes last, and only when the label moved, appeared or went, so other pointer events cost no
  // redraw.
  if (hover_changed) Present();
}

}  // namespace host
