// The emulated VGA card set up as the hidden part uses it, and its planar
// screen read back, for the hidden part's tests.
#pragma once
#include <cstdint>

#include "frame/program_state.h"
#include "hidden/hidden_part.h"
#include "machine/machine.h"
#include "vga/put_pixel.h"

namespace test {

// Pixel (x, y) of the 320x480 screen with 128 bytes per line.
inline uint8_t& PlanarPixel(machine::Machine& pc, int x, int y) {
  return pc.vga().memory().Plane(x & 3, static_cast<uint32_t>(y * 128 + x / 4));
}

inline int NonZeroPlanarPixels(machine::Machine& pc) {
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) n += PlanarPixel(pc, x, y) != 0;
  return n;
}

// Program start and the planar mode of the hidden part.
inline void StartInPlanarMode() {
  ResetProgramState();
  InitVgaUnit();
  SetPlanar320x480();
}

// Counts the 16-bit writes of one port, without keeping a trace.
class PortWordWriteCounter final : public machine::PortListener {
 public:
  PortWordWriteCounter(machine::Machine& m, uint16_t port) : machine_(m), port_(port) { m.SetListener(this); }
  ~PortWordWriteCounter() override { machine_.SetListener(nullptr); }
  void OnPortWrite(machine::Time, uint16_t port, uint16_t, int width) override {
    count += port == port_ && width == 16;
  }
  void OnPortRead(machine::Time, uint16_t, uint16_t, int) override {}
  int count = 0;

 private:
  machine::Machine& machine_;
  uint16_t port_;
};

}  // namespace test
