// Drives a GF1 card through its ports the way a driver does: register
// select, then the data port; DRAM through its address registers.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace test {

class Gf1Ports {
 public:
  explicit Gf1Ports(machine::Machine& m, uint16_t card_base = 0x220) : pc(m), base(card_base) {}

  void Voice(int v) { pc.Out8(Port(0x102), static_cast<uint8_t>(v)); }
  void Write8(uint8_t reg, uint8_t value) {
    pc.Out8(Port(0x103), reg);
    pc.Out8(Port(0x105), value);
  }
  void Write16(uint8_t reg, uint16_t value) {
    pc.Out8(Port(0x103), reg);
    pc.Out16(Port(0x104), value);
  }
  uint8_t Read8(uint8_t reg) {
    pc.Out8(Port(0x103), reg);
    return pc.In8(Port(0x105));
  }
  uint16_t Read16(uint8_t reg) {
    pc.Out8(Port(0x103), reg);
    return pc.In16(Port(0x104));
  }
  void Poke(uint32_t address, uint8_t value) {
    Write16(0x43, static_cast<uint16_t>(address));
    Write8(0x44, static_cast<uint8_t>(address >> 16));
    pc.Out8(Port(0x107), value);
  }
  uint8_t Peek(uint32_t address) {
    Write16(0x43, static_cast<uint16_t>(address));
    Write8(0x44, static_cast<uint8_t>(address >> 16));
    return pc.In8(Port(0x107));
  }
  void Upload(uint32_t address, const std::vector<int8_t>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) Poke(address + static_cast<uint32_t>(i), static_cast<uint8_t>(samples[i]));
  }

  // Out of reset with the DAC on, `voices` active, line out on.
  void Init(int voices) {
    Write8(0x4C, 0);
    Write8(0x4C, 1);
    Write8(0x4C, 7);
    Write8(0x0E, static_cast<uint8_t>(0xC0 | (voices - 1)));
    pc.Out8(Port(0x000), 0x09);
  }
  // An address register pair (high register `reg`, low `reg` + 1), 8-bit
  // sample address plus a 9-bit fraction.
  void Address(uint8_t reg, uint32_t address, uint16_t fraction = 0) {
    Write16(reg, static_cast<uint16_t>((address >> 7) & 0x1FFF));
    Write16(static_cast<uint8_t>(reg + 1), static_cast<uint16_t>((address & 0x7F) << 9 | (fraction & 0x1FF)));
  }
  // A voice at full volume, frequency `fc`, pan `pan`, started in `mode`.
  void Start(int v, uint8_t mode, uint32_t current, uint32_t start, uint32_t end, uint16_t fc = 1024,
             uint8_t pan = 0, uint16_t volume = 0xFFF0) {
    Voice(v);
    Write8(0x00, 2);
    Write8(0x0D, 2);
    Write16(0x09, volume);
    Write8(0x0C, pan);
    Write16(0x01, fc);
    Address(0x0A, current);
    Address(0x02, start);
    Address(0x04, end);
    Write8(0x00, mode);
  }
  uint32_t CurrentAddress() { return static_cast<uint32_t>(Read16(0x8A) & 0x1FFF) << 7 | Read16(0x8B) >> 9; }

  // Runs the machine for `seconds` and returns what the card put out
  // meanwhile, interleaved left/right.
  std::vector<int16_t> Run(double seconds) {
    pc.gf1()->SetCapture(true);
    pc.BusyWaitUntil(pc.now() + machine::SecondsToUnits(seconds));
    return Take();
  }
  std::vector<int16_t> Take() {
    pc.gf1()->RenderToNow();
    std::vector<int16_t> out;
    pc.gf1()->output().Drain([&](int, const int16_t* lr, size_t frames) { out.insert(out.end(), lr, lr + 2 * frames); });
    return out;
  }

  uint16_t Port(uint16_t offset) const { return static_cast<uint16_t>(base + offset); }

  machine::Machine& pc;
  uint16_t base;
};

}  // namespace test
