// Where the video card's finished frames go (the window, the recorders).
//
// The card hands over one frame at the start of every vertical retrace. A
// frame is the picture at its own pixel size (320x200 for mode 13h, 720x400
// for mode 3); the host scales it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/time.h"

namespace machine {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row; empty when nobody asked for the picture
  double refresh_hz = 0;
  uint64_t number = 0;  // frames since the machine was built, from 0
  Time time = 0;        // start of the vertical retrace that completed it

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Asked when a frame begins: should its picture be composed? Composing
  // costs host time; a sink that only wants some frames says so here.
  virtual bool WantsPicture(Time /*frame_start*/, Time /*frame_period*/) { return true; }
  virtual void OnFrame(const Frame& frame) = 0;
};

}  // namespace machine
