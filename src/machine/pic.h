// 8259A programmable interrupt controller, the master only (ports 0x20/0x21).
//
// Models: edge-triggered requests latched in IRR (masked lines latch too),
// fixed priority with IRQ 0 highest, fully nested in-service bits, the
// non-specific and specific EOI, OCW3 register reads, the mask register and
// the ICW1-ICW4 initialisation sequence (vector base). Leaves out: the slave
// controller, rotating priorities, special mask mode, poll mode.
#pragma once
#include <cstdint>

#include "machine/io_bus.h"

namespace machine {

class Machine;

class Pic final : public PortDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kDataPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;  // OCW2: end the highest level in service

  explicit Pic(Machine& machine);

  void Raise(int irq) { irr_ |= static_cast<uint8_t>(1u << irq); }
  // The IRQ the CPU would take now (ignoring the CPU's interrupt flag), or -1.
  int Deliverable() const;
  // Moves the deliverable IRQ from IRR to ISR and returns its vector.
  int Acknowledge();
  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  uint8_t vector_base() const { return vector_base_; }

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

 private:
  Machine& machine_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  uint8_t vector_base_ = 0x08;
  bool read_isr_ = false;
  // The initialisation word the next data-port write is, once ICW1 has come.
  enum class InitStep { kReady, kIcw2, kIcw3, kIcw4 };
  InitStep init_step_ = InitStep::kReady;
  bool expect_icw4_ = false;
  PortClaim ports_;
};

}  // namespace machine
