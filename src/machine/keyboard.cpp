#include "machine/keyboard.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {
  data_port_ = machine_.io().Claim(kDataPort, 1, this, machine_.profile().isa_port);
  status_port_ = machine_.io().Claim(kStatusPort, 1, this, machine_.profile().isa_port);
  event_ = machine_.scheduler().Hook(EventId::kKeyboard, &Keyboard::OnEvent, this);
}

void Keyboard::QueueScanCode(Time when, uint8_t code) {
  auto later = std::upper_bound(queue_.begin(), queue_.end(), when,
                                [](Time t, const Pending& p) { return t < p.when; });
  const bool new_front = later == queue_.begin();
  queue_.insert(later, {when, code});
  if (!full_ && new_front) Arm();
}

void Keyboard::Arm() {
  if (queue_.empty()) return;
  const Time when = queue_.front().when > next_allowed_ ? queue_.front().when : next_allowed_;
  machine_.scheduler().Schedule(EventId::kKeyboard, when);
}

void Keyboard::OnEvent(void* self, Time /*due*/) {
  auto* kb = static_cast<Keyboard*>(self);
  if (kb->queue_.empty() || kb->full_) return;
  // Only the BIOS would take the byte, and it keeps none: the byte waits
  // here until the program has its own handler in (VectorSet), as a byte
  // waits in the controller until it is read.
  if (kb->OnlyTheBiosListens()) return;
  kb->data_ = kb->queue_.front().code;
  kb->queue_.pop_front();
  kb->full_ = true;
  kb->machine_.pic().Raise(1);
}

bool Keyboard::OnlyTheBiosListens() const {
  return machine_.GetVector(Machine::kKeyboardVectorNumber) == &Bios::KeyboardInterrupt;
}

void Keyboard::VectorSet() {
  if (!full_ && !OnlyTheBiosListens()) Arm();
}

uint8_t Keyboard::In8(uint16_t port) {
  if (port == kStatusPort) return full_ ? 0x1D : 0x1C;
  if (full_) {
    full_ = false;
    next_allowed_ = machine_.now() + kByteSpacing;
    Arm();
  }
  return data_;
}

void Keyboard::Out8(uint16_t /*port*/, uint8_t /*value*/) {}

}  // namespace machine
