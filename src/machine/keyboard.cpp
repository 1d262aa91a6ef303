#include "machine/keyboard.h"

#include "machine/machine.h"

namespace machine {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {
  data_port_ = machine_.io().Claim(kDataPort, 1, this, machine_.profile().isa_port);
  status_port_ = machine_.io().Claim(kStatusPort, 1, this, machine_.profile().isa_port);
  event_ = machine_.scheduler().Hook(EventId::kKeyboard, &Keyboard::OnEvent, this);
}

void Keyboard::QueueScanCode(Time when, uint8_t code) {
  queue_.push_back({when, code});
  if (!full_ && queue_.size() == 1) Arm(0);
}

void Keyboard::Arm(Time not_before) {
  if (queue_.empty()) return;
  const Time when = queue_.front().when > not_before ? queue_.front().when : not_before;
  machine_.scheduler().Schedule(EventId::kKeyboard, when);
}

void Keyboard::OnEvent(void* self, Time /*due*/) {
  auto* kb = static_cast<Keyboard*>(self);
  if (kb->queue_.empty() || kb->full_) return;
  kb->data_ = kb->queue_.front().code;
  kb->queue_.pop_front();
  kb->full_ = true;
  kb->machine_.pic().Raise(1);
}

uint8_t Keyboard::In8(uint16_t port) {
  if (port == kStatusPort) return full_ ? 0x1D : 0x1C;
  if (full_) {
    full_ = false;
    Arm(machine_.now() + kByteSpacing);
  }
  return data_;
}

void Keyboard::Out8(uint16_t /*port*/, uint8_t /*value*/) {}

}  // namespace machine
