// The I/O port space as the ISA bus decodes it: ten address bits.
//
// A device claims the ports it answers (base + offset, one or more) when it
// is built; the claim it keeps gives them back when it goes. A port nobody
// answers reads 0xFF, as an empty bus does, and ignores writes.
#pragma once
#include <array>
#include <cstdint>
#include <utility>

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
  // `count` reads of `port` in a row, the first at `first` and the others
  // `step` apart, each giving `value` (a wait loop's reads between two
  // events); one OnPortRead each unless the listener knows better.
  virtual void OnPortReads(Time first, Time step, uint64_t count, uint16_t port, uint16_t value, int width) {
    for (uint64_t i = 0; i < count; ++i) OnPortRead(first + i * step, port, value, width);
  }
};

class IoBus;

// Ports a device answers, from the claim's making to its end (or Release).
// Movable, not copyable; an empty claim holds nothing.
class [[nodiscard]] PortClaim {
 public:
  PortClaim() = default;
  PortClaim(PortClaim&& other) noexcept { *this = std::move(other); }
  PortClaim& operator=(PortClaim&& other) noexcept;
  PortClaim(const PortClaim&) = delete;
  PortClaim& operator=(const PortClaim&) = delete;
  ~PortClaim() { Release(); }
  void Release();

 private:
  friend class IoBus;
  PortClaim(IoBus* bus, uint16_t base, uint16_t count, PortDevice* device)
      : bus_(bus), base_(base), count_(count), device_(device) {}

  IoBus* bus_ = nullptr;
  uint16_t base_ = 0;
  uint16_t count_ = 0;
  PortDevice* device_ = nullptr;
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

  // `count` ports from `base` answered by `device`, each access costing
  // `cost`, until the claim ends.
  PortClaim Claim(uint16_t base, uint16_t count, PortDevice* device, Time cost) {
    for (uint16_t i = 0; i < count; ++i) {
      entries_[(base + i) & kPortMask] = {device, cost};
      held_[(base + i) & kPortMask] = {};
    }
    return PortClaim(this, base, count, device);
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
  friend class PortClaim;
  // Ports another device has claimed since stay with it.
  void Unclaim(uint16_t base, uint16_t count, PortDevice* device) {
    for (uint16_t i = 0; i < count; ++i) {
      Entry& e = entries_[(base + i) & kPortMask];
      if (e.device == device) {
        e = {nullptr, empty_cost_};
        held_[(base + i) & kPortMask] = {};
      }
    }
  }

  std::array<Entry, kPortMask + 1> entries_{};
  std::array<HeldRead, kPortMask + 1> held_{};
  Time empty_cost_ = 0;
};

inline PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
  if (this != &other) {
    Release();
    bus_ = std::exchange(other.bus_, nullptr);
    base_ = other.base_;
    count_ = other.count_;
    device_ = other.device_;
  }
  return *this;
}

inline void PortClaim::Release() {
  if (bus_) std::exchange(bus_, nullptr)->Unclaim(base_, count_, device_);
}

}  // namespace machine
