// A stand-in for the VGA card as the hidden part uses it, for tests that run
// before (or without) the real card: four 64 KB planes behind the window at
// A000 with the sequencer's map mask and the graphics controller's read map
// select, the DAC with its auto-incrementing write index, and a vertical
// retrace bit on 0x3DA derived from virtual time. Other VGA ports are
// accepted and ignored.
#pragma once
#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace test {

class FakePlanarVga final : public machine::PortDevice, public machine::MemoryDevice {
 public:
  static constexpr uint32_t kWindow = 0xA0000;
  static constexpr machine::Time kFrame = machine::kUnitsPerSecond * 1000 / 59940;  // 59.94 Hz
  static constexpr machine::Time kRetrace = machine::MicrosecondsToUnits(64);

  explicit FakePlanarVga(machine::Machine& m) : machine_(m) {
    const machine::Time port_cost = m.profile().video_port;
    m.io().Register(0x3C0, 0x10, this, port_cost);
    m.io().Register(0x3D4, 2, this, port_cost);
    m.io().Register(0x3DA, 1, this, port_cost);
    machine::MemoryPage page;
    page.device = this;
    page.read_cost = m.profile().vram_read8;
    page.write_cost = m.profile().vram_write8;
    m.memory().Map(kWindow, 0x10000, page, nullptr);
  }
  ~FakePlanarVga() override {
    machine_.memory().Unmap(kWindow, 0x10000);
    machine_.io().Unregister(0x3C0, 0x10, this);
    machine_.io().Unregister(0x3D4, 2, this);
    machine_.io().Unregister(0x3DA, 1, this);
  }

  uint8_t In8(uint16_t port) override {
    switch (port) {
      case 0x3C5:
        return sequencer[sequencer_index_];
      case 0x3CF:
        return graphics[graphics_index_];
      case 0x3DA: {
        ++status_reads;
        const bool in_retrace = machine_.now() % kFrame < kRetrace;
        if (in_retrace && !was_in_retrace_) NoteRetraceSeen(machine_.now() / kFrame);
        was_in_retrace_ = in_retrace;
        return in_retrace ? 0x08 : 0x00;
      }
      default:
        return 0;
    }
  }
  void Out8(uint16_t port, uint8_t value) override {
    switch (port) {
      case 0x3C4:
        sequencer_index_ = value;
        break;
      case 0x3C5:
        sequencer[sequencer_index_] = value;
        break;
      case 0x3CE:
        graphics_index_ = value;
        break;
      case 0x3CF:
        graphics[graphics_index_] = value;
        break;
      case 0x3C8:
        ++dac_index_writes;
        dac_index_ = value;
        dac_component_ = 0;
        break;
      case 0x3C9:
        dac[dac_index_ * 3 + dac_component_] = value;
        if (++dac_component_ == 3) {
          dac_component_ = 0;
          ++dac_index_;
        }
        break;
      default:
        break;
    }
  }

  uint8_t Read8(uint32_t linear) override { return planes[graphics[4] & 3][linear - kWindow]; }
  void Write8(uint32_t linear, uint8_t value) override {
    for (int p = 0; p < 4; ++p) {
      if (sequencer[2] & (1 << p)) planes[p][linear - kWindow] = value;
    }
  }

  // Pixel (x, y) of the 320x480 screen with 128 bytes per line.
  uint8_t& Pixel(int x, int y) { return planes[x & 3][y * 128 + x / 4]; }

  std::array<std::array<uint8_t, 0x10000>, 4> planes{};
  std::array<uint8_t, 768> dac{};
  std::array<uint8_t, 256> sequencer{};
  std::array<uint8_t, 256> graphics{};
  uint64_t status_reads = 0;
  uint64_t retraces_seen = 0;         // starts of a retrace that a read of 0x3DA caught
  uint64_t retraces_missed = 0;       // times a retrace went by unseen since the last one caught
  uint64_t dac_index_writes = 0;

 private:
  void NoteRetraceSeen(uint64_t frame) {
    if (retraces_seen++ > 0 && frame - last_retrace_frame_ > 1) ++retraces_missed;
    last_retrace_frame_ = frame;
  }

  machine::Machine& machine_;
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  uint8_t dac_index_ = 0;
  int dac_component_ = 0;
  bool was_in_retrace_ = false;
  uint64_t last_retrace_frame_ = 0;
};

}  // namespace test
