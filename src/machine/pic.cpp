#include "machine/pic.h"

#include "machine/machine.h"

namespace machine {
namespace {

// Command port (0x20) words, told apart by bits 4 and 3.
constexpr uint8_t kIcw1 = 0x10;           // bit 4: ICW1, the start of initialisation
constexpr uint8_t kIcw1NeedsIcw4 = 0x01;  // ICW1 bit 0: an ICW4 follows
constexpr uint8_t kOcw3Mask = 0x18;       // bits 4-3 = 01: OCW3; = 00: OCW2
constexpr uint8_t kOcw3 = 0x08;
constexpr uint8_t kOcw3ReadRegister = 0x02;  // OCW3 bit 1: bit 0 chooses the register port 0x20 reads
constexpr uint8_t kOcw3ReadIsr = 0x01;       // OCW3 bit 0: ISR rather than IRR
constexpr uint8_t kOcw2CommandMask = 0xE0;   // OCW2 bits 7-5: the command
constexpr uint8_t kOcw2LevelMask = 0x07;     // OCW2 bits 2-0: the level of a specific command
constexpr uint8_t kSpecificEoi = 0x60;       // OCW2: end the level named in bits 2-0
constexpr uint8_t kIcw2VectorMask = 0xF8;    // ICW2: vector base, a multiple of 8

}  // namespace

Pic::Pic(Machine& machine) : machine_(machine) {
  ports_ = machine_.io().Claim(kCommandPort, 2, this, machine_.profile().isa_port);
}

int Pic::Deliverable() const {
  const uint8_t pending = irr_ & static_cast<uint8_t>(~imr_);
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    if (isr_ & bit) return -1;  // an equal or higher priority is in service
    if (pending & bit) return irq;
  }
  return -1;
}

int Pic::Acknowledge() {
  const int irq = Deliverable();
  if (irq < 0) return -1;
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  irr_ &= static_cast<uint8_t>(~bit);
  isr_ |= bit;
  return vector_base_ + irq;
}

uint8_t Pic::In8(uint16_t port) {
  if ((port & 1) == 0) return read_isr_ ? isr_ : irr_;
  return imr_;
}

void Pic::Out8(uint16_t port, uint8_t value) {
  if ((port & 1) == 0) {
    if (value & kIcw1) {
      init_step_ = InitStep::kIcw2;
      expect_icw4_ = value & kIcw1NeedsIcw4;
      imr_ = 0;
      isr_ = 0;
      irr_ = 0;
      read_isr_ = false;
      return;
    }
    if ((value & kOcw3Mask) == kOcw3) {
      if (value & kOcw3ReadRegister) read_isr_ = value & kOcw3ReadIsr;
      return;
    }
    // OCW2: end of interrupt commands.
    const uint8_t command = value & kOcw2CommandMask;
    if (command == kNonSpecificEoi) {  // the highest in-service level
      for (int irq = 0; irq < 8; ++irq) {
        if (isr_ & (1u << irq)) {
          isr_ &= static_cast<uint8_t>(~(1u << irq));
          break;
        }
      }
    } else if (command == kSpecificEoi) {
      isr_ &= static_cast<uint8_t>(~(1u << (value & kOcw2LevelMask)));
    }
    machine_.DeliverInterrupts();
    return;
  }
  switch (init_step_) {
    case InitStep::kIcw2:
      vector_base_ = value & kIcw2VectorMask;
      init_step_ = InitStep::kIcw3;
      return;
    case InitStep::kIcw3:  // cascade wiring, nothing to model without a slave
      init_step_ = expect_icw4_ ? InitStep::kIcw4 : InitStep::kReady;
      return;
    case InitStep::kIcw4:
      init_step_ = InitStep::kReady;
      return;
    case InitStep::kReady:
      imr_ = value;
      machine_.DeliverInterrupts();
      return;
  }
}

}  // namespace machine
