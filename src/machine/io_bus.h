// The I/O port space as the ISA bus decodes it: ten address bits.
//
// A device registers the ports it answers (base + offset, one or more) when it
// is built and removes them when it goes. A port nobody answers reads 0xFF, as
// an empty bus does, and ignores writes.
#pragma once
#include <array>
#include <cstdint>

#include "machine/time.h"

namespace machine {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  // Word accesses default to two byte accesses, low byte at the port itself.
  virtual uint16_t In16(uint16_t port);
  virtual void Out16(uint16_t port, uint16_t value);
};

// Sees every port access after it happened (tracing, driver tests).
class PortListener {
 public:
  virtual ~PortListener() = default;
  virtual void OnPortWrite(Time when, uint16_t port, uint16_t value, int width) = 0;
  virtual void OnPortRead(Time when, uint16_t port, uint16_t value, int width) = 0;
  virtual void OnInterrupt(Time /*when*/, int /*vector*/) {}
};

class IoBus {
 public:
  static constexpr uint16_t kPortMask = 0x3FF;

  struct Entry {
    PortDevice* device = nullptr;
    Time cost = 0;  // time one access to this port takes on the bus
  };
  // A byte read that gives `value` without the device, until `until`.
  struct HeldRead {
    Time until = 0;
    uint8_t value = 0;
  };

  void Register(uint16_t base, uint16_t count, PortDevice* device, Time cost) {
    for (uint16_t i = 0; i < count; ++i) {
      entries_[(base + i) & kPortMask] = {device, cost};
      held_[(base + i) & kPortMask] = {};
    }
  }
  void Unregister(uint16_t base, uint16_t count, PortDevice* device) {
    for (uint16_t i = 0; i < count; ++i) {
      Entry& e = entries_[(base + i) & kPortMask];
      if (e.device == device) {
        e = {nullptr, empty_cost_};
        held_[(base + i) & kPortMask] = {};
      }
    }
  }
  void SetEmptyCost(Time cost) {
    for (Entry& e : entries_) {
      if (!e.device) e.cost = cost;
    }
    empty_cost_ = cost;
  }
  const Entry& At(uint16_t port) const { return entries_[port & kPortMask]; }

  // A device whose port reads the same byte, with no effect on the device,
  // until a known time (a status bit between two edges) says so; reads of
  // it until then are answered here. The device drops the hold the moment
  // anything else could change what the read gives or does.
  void HoldRead(uint16_t port, uint8_t value, Time until) { held_[port & kPortMask] = {until, value}; }
  void DropHeldRead(uint16_t port) { held_[port & kPortMask].until = 0; }
  const HeldRead& Held(uint16_t port) const { return held_[port & kPortMask]; }

 private:
  std::array<Entry, kPortMask + 1> entries_{};
  std::array<HeldRead, kPortMask + 1> held_{};
  Time empty_cost_ = 0;
};

}  // namespace machine
