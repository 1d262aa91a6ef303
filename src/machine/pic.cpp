#include "machine/pic.h"

#include "machine/machine.h"

namespace machine {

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
    if (value & 0x10) {  // ICW1: start of initialisation
      init_step_ = 2;
      expect_icw4_ = value & 0x01;
      imr_ = 0;
      isr_ = 0;
      irr_ = 0;
      read_isr_ = false;
      return;
    }
    if ((value & 0x18) == 0x08) {  // OCW3
      if (value & 0x02) read_isr_ = value & 0x01;
      return;
    }
    // OCW2: end of interrupt commands.
    const uint8_t command = value & 0xE0;
    if (command == 0x20) {  // non-specific: the highest in-service level
      for (int irq = 0; irq < 8; ++irq) {
        if (isr_ & (1u << irq)) {
          isr_ &= static_cast<uint8_t>(~(1u << irq));
          break;
        }
      }
    } else if (command == 0x60) {  // specific
      isr_ &= static_cast<uint8_t>(~(1u << (value & 7)));
    }
    machine_.DeliverInterrupts();
    return;
  }
  switch (init_step_) {
    case 2:
      vector_base_ = value & 0xF8;
      init_step_ = 3;
      return;
    case 3:  // ICW3: cascade wiring, nothing to model without a slave
      init_step_ = expect_icw4_ ? 4 : 0;
      return;
    case 4:
      init_step_ = 0;
      return;
    default:
      imr_ = value;
      machine_.DeliverInterrupts();
      return;
  }
}

}  // namespace machine
