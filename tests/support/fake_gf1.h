// A stand-in for the GF1's register file and sample memory, for driver tests
// that need a card to answer: voice and register select, registers that read
// back what was written (number + 0x80), and DRAM behind registers 0x43/0x44.
// It models no sound, no ramps, no reset: voices stop only when a test sets
// bit 0 of their voice control.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace test {

class FakeGf1 final : public machine::PortDevice {
 public:
  FakeGf1(machine::Machine& m, uint16_t base)
      : base_(base), ports_(m.io().Claim(static_cast<uint16_t>(base + 0x102), 6, this, 0)) {}

  uint8_t In8(uint16_t port) override {
    switch (port - base_) {
      case 0x105: return static_cast<uint8_t>(Reg(select_ & 0x7F));
      case 0x107: return dram[Address()];
      default: return 0xFF;
    }
  }
  void Out8(uint16_t port, uint8_t value) override {
    switch (port - base_) {
      case 0x102: voice_ = value & 31; break;
      case 0x103: select_ = value; break;
      case 0x105: Reg(select_) = value; break;
      case 0x107: dram[Address()] = value; break;
      default: break;
    }
  }
  uint16_t In16(uint16_t port) override {
    if (port - base_ == 0x104) return Reg(select_ & 0x7F);
    return PortDevice::In16(port);
  }
  void Out16(uint16_t port, uint16_t value) override {
    if (port - base_ == 0x104) {
      Reg(select_) = value;
    } else {
      PortDevice::Out16(port, value);
    }
  }

  // Registers below 0x0E belong to a voice, the rest to the chip.
  uint16_t& VoiceReg(int voice, uint8_t reg) { return voice_regs_[voice][reg]; }
  uint16_t& GlobalReg(uint8_t reg) { return global_regs_[reg & 0x7F]; }

  std::vector<uint8_t> dram = std::vector<uint8_t>(1 << 20, 0);  // 1 MB

 private:
  uint16_t& Reg(uint8_t reg) { return reg < 0x0E ? voice_regs_[voice_][reg] : global_regs_[reg & 0x7F]; }
  uint32_t Address() const {
    return (static_cast<uint32_t>(global_regs_[0x44] & 0x0F) << 16 | global_regs_[0x43]) & 0xFFFFF;
  }

  uint16_t base_;
  uint8_t voice_ = 0;
  uint8_t select_ = 0;
  std::array<std::array<uint16_t, 0x0E>, 32> voice_regs_{};
  std::array<uint16_t, 0x80> global_regs_{};
  machine::PortClaim ports_;
};

}  // namespace test
