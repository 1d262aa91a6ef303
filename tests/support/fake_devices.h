// Small stand-ins for tests that need memory or registers where no card is
// attached: plain RAM for a window, and an indexed register file.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace test {

// Plain memory mapped over a range of the address space; an access costs
// nothing unless a cost is given (video memory's, for runs timed by it).
class RamWindow {
 public:
  RamWindow(machine::Machine& m, uint32_t first, uint32_t bytes, machine::Time access_cost = 0)
      : bytes_(bytes, 0) {
    machine::MemoryPage page;
    page.read_cost = access_cost;
    page.write_cost = access_cost;
    m.memory().Map(first, bytes, page, bytes_.data());
  }
  uint8_t& at(uint32_t offset) { return bytes_[offset]; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// An index port and a data port in front of 256 registers (like the VGA's
// sequencer, graphics and CRT controller groups).
class IndexedRegisters final : public machine::PortDevice {
 public:
  IndexedRegisters(machine::Machine& m, uint16_t index_port)
      : index_port_(index_port), ports_(m.io().Claim(index_port, 2, this, 0)) {}
  uint8_t In8(uint16_t port) override { return port == index_port_ ? index_ : regs[index_]; }
  void Out8(uint16_t port, uint8_t value) override {
    if (port == index_port_) {
      index_ = value;
    } else {
      regs[index_] = value;
    }
  }
  std::array<uint8_t, 256> regs{};

 private:
  uint16_t index_port_;
  uint8_t index_ = 0;
  machine::PortClaim ports_;
};

}  // namespace test
