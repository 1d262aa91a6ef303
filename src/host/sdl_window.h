// The show in an SDL2 window: the latest frame, shown as a 4:3 picture with
// sharp scaling (nearest-neighbour up to a whole multiple of the frame's
// size, then smoothly down to the 4:3 rectangle), keys to the emulated
// keyboard, Alt+Enter and --fullscreen for the whole screen, and the close
// button ending the show as Esc does. The run is paced against the wall
// clock at every frame (host/pacer.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/pacer.h"
#include "machine/frame_sink.h"
#include "machine/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct WindowOptions {
  int scale = 0;  // picture = scale x 320x240; 0 = the largest that fits the screen
  bool fullscreen = false;
};

class SdlWindow final : public machine::FrameSink {
 public:
  static constexpr int kBaseWidth = 320;
  static constexpr int kBaseHeight = 240;

  // Null, with the reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlWindow> Open(machine::Machine& pc, const WindowOptions& options, std::string* error);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void OnFrame(const machine::Frame& frame) override;
  bool closed() const { return closed_; }
  // The audio device's consumption paces the run instead of the wall clock.
  void LetAudioPace() { pacer_.FollowAudio(); }

 private:
  explicit SdlWindow(machine::Machine& pc);
  void AtPace();
  void HandleEvents();
  void UpdateTitle();      // show time and part
  void SaveScreenshot();   // F12: the picture shown, into the current folder
  void Present();
  void ToggleFullscreen();

  machine::Machine& pc_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;
  SDL_Texture* scaled_texture_ = nullptr;
  int frame_w_ = 0, frame_h_ = 0;
  int scaled_w_ = 0, scaled_h_ = 0;
  std::vector<uint32_t> picture_;
  int picture_w_ = 0, picture_h_ = 0;
  std::string title_;
  bool fresh_ = false;
  bool closed_ = false;
  bool fullscreen_ = false;
  Pacer pacer_;
};

// The largest integer scale whose 320x240 multiple fits in w x h (at least 1).
int LargestScaleThatFits(int w, int h);
// The largest 4:3 rectangle centred in w x h: x, y, width, height.
struct Rect43 {
  int x, y, w, h;
};
Rect43 FourThreeRect(int w, int h);

}  // namespace host
