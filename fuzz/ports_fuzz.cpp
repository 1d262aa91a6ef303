// Arbitrary traffic into the emulated GF1 and VGA cards on a fresh machine:
// the input is a sequence of operations, each an opcode byte and its
// arguments. Ports are picked from the card's windows (GF1 base+0..F and
// base+0x100..0x107, VGA 0x3B0..0x3EF) or given whole; memory operations
// reach the A000 and B800 windows and the BIOS data area; time advances
// let the GF1 mix and the VGA beam run and compose frames; the BIOS mode
// set and text services run on whatever state the ports and the data area
// left. Every frame is checked for its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>

#include "machine/frame_sink.h"
#include "machine/machine.h"

namespace {

constexpr machine::Time kMostTime = machine::MillisecondsToUnits(60);  // per input, all advances together: a few frames

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class CheckedFrames final : public machine::FrameSink {
 public:
  void OnFrame(const machine::Frame& f) override {
    if (f.pixels.empty()) return;
    if (f.width <= 0 || f.height <= 0 || f.pixels.size() != static_cast<size_t>(f.width) * f.height) std::abort();
  }
};

uint16_t PickPort(Reader& in, uint16_t gf1_base) {
  const uint8_t b = in.Byte();
  switch (b >> 6) {
    case 0: return static_cast<uint16_t>(gf1_base + (b & 0x0F));
    case 1: return static_cast<uint16_t>(gf1_base + 0x100 + (b & 0x07));
    case 2: return static_cast<uint16_t>(0x3B0 + (b & 0x3F));
    default: return in.Word();
  }
}

// Window 2 is the BIOS data area (256 bytes), which the text services read
// their geometry from; odd windows are text memory, the rest graphics.
uint32_t PickAddress(Reader& in) {
  const uint8_t window = in.Byte();
  const uint16_t offset = in.Word();
  if ((window & 3) == 2) return 0x400u + (offset & 0xFFu);
  return ((window & 1) ? 0xB8000u : 0xA0000u) + offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  machine::Machine pc;
  CheckedFrames frames;
  pc.vga().SetFrameSink(&frames);
  const uint16_t gf1 = pc.gf1()->base();
  Reader in(data, size);
  const machine::Time end = pc.now() + kMostTime;
  volatile uint32_t sink = 0;
  while (in.more()) {
    switch (in.Byte() % 10) {
      case 0: {
        const uint16_t port = PickPort(in, gf1);
        pc.Out8(port, in.Byte());
        break;
      }
      case 1: {
        const uint16_t port = PickPort(in, gf1);
        pc.Out16(port, in.Word());
        break;
      }
      case 2: sink = sink + pc.In8(PickPort(in, gf1)); break;
      case 3: sink = sink + pc.In16(PickPort(in, gf1)); break;
      case 4: {
        const uint32_t at = PickAddress(in);
        pc.Write8(at, in.Byte());
        break;
      }
      case 5: {
        const uint32_t at = PickAddress(in);
        pc.Write16(at, in.Word());
        break;
      }
      case 6: sink = sink + pc.Read8(PickAddress(in)) + pc.Read16(PickAddress(in)); break;
      case 7: {
        // Up to 65535 microseconds, bounded in total.
        const machine::Time until = pc.now() + machine::MicrosecondsToUnits(in.Word());
        pc.BusyWaitUntil(until < end ? until : end);
        break;
      }
      case 8: {
        const uint8_t mode = in.Byte();
        pc.vga().SetMode(mode, (mode & 0x80) == 0);
        break;
      }
      case 9: {
        // The BIOS text services, on whatever state the ports left.
        const uint8_t which = in.Byte(), a = in.Byte(), b = in.Byte(), c = in.Byte();
        switch (which % 4) {
          case 0: pc.vga().Teletype(a, b, c); break;
          case 1: pc.vga().WriteCharacter(a, b, c, in.Word()); break;
          case 2: pc.vga().SetCursor(a, b, c); break;
          default: {
            const uint8_t left = in.Byte(), bottom = in.Byte(), right = in.Byte();
            pc.vga().ScrollUp(a, b, c, left, bottom, right);
            break;
          }
        }
        break;
      }
    }
  }
  pc.BusyWaitUntil(std::min(end, pc.now() + machine::MillisecondsToUnits(15)));  // a frame and a mix of the final state
  pc.gf1()->RenderToNow();
  (void)pc.vga().ComposeNow();
  pc.vga().SetFrameSink(nullptr);
  return 0;
}
