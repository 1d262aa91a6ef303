// Records every port access of a machine, for tests of exact port sequences.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace test {

// Keeps what a machine reports to its listener, in the order it arrives, so that a test can
// compare whole port sequences. A test writes the expected accesses with Out8 to In16 and compares
// them with `accesses` or, to leave out the reads, with Writes(). Equality ignores `when`, which
// is why the expected entries can hold 0 there. Recording lasts as long as the recorder does.
struct PortAccess {
  bool write;
  uint16_t port;
  uint16_t value;
  int width;
  machine::Time when;
  bool operator==(const PortAccess& o) const {
    return write == o.write && port == o.port && value == o.value && width == o.width;
  }
};

inline PortAccess Out8(uint16_t port, uint16_t value) { return {true, port, value, 8, 0}; }
inline PortAccess Out16(uint16_t port, uint16_t value) { return {true, port, value, 16, 0}; }
inline PortAccess In8(uint16_t port, uint16_t value) { return {false, port, value, 8, 0}; }
inline PortAccess In16(uint16_t port, uint16_t value) { return {false, port, value, 16, 0}; }

class PortRecorder final : public machine::PortListener {
 public:
  // The destructor calls back into the machine, so the machine must outlive the recorder. It sets
  // the listener to null and does not bring back one that was set before.
  explicit PortRecorder(machine::Machine& m) : machine_(m) { machine_.SetListener(this); }
  ~PortRecorder() override { machine_.SetListener(nullptr); }
  void OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) override {
    accesses.push_back({true, port, value, width, when});
  }
  void OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) override {
    accesses.push_back({false, port, value, width, when});
  }
  void OnInterrupt(machine::Time when, int vector) override { interrupts.push_back({vector, when}); }

  std::vector<PortAccess> Writes() const {
    std::vector<PortAccess> w;
    for (const PortAccess& a : accesses) {
      if (a.write) w.push_back(a);
    }
    return w;
  }
  void Clear() {
    accesses.clear();
    interrupts.clear();
  }

  struct Interrupt {
    int vector;
    machine::Time when;
  };
  std::vector<PortAccess> accesses;
  std::vector<Interrupt> interrupts;

 private:
  machine::Machine& machine_;
};

// Width in decimal, port and value in hex: an 8-bit write of 0x3C to port 0x21 gives "out8 021
// 003c".
inline std::string Describe(const PortAccess& a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%d %03x %04x", a.write ? "out" : "in", a.width, a.port, a.value);
  return buf;
}

}  // namespace test
