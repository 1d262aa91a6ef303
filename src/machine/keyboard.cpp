#include "machine/keyboard.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {
  machine_.io().Register(kDataPort, 1, this, machine_.profile().isa_port);
  machine_.io().Register(kStatusPort, 1, this, machine_.profile().isa_port);
  machine_.scheduler().SetHandler(EventId::kKeyboard, &Keyboard::OnEvent, this);
}

Keyboard::~Keyboard() {
  machine_.scheduler().Cancel(EventId::kKeyboard);
  machine_.scheduler().SetHandler(EventId::kKeyboard, nullptr, nullptr);
  machine_.io().Unregister(kDataPort, 1, this);
  machine_.io().Unregister(kStatusPort, 1, this);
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
  kb->data_ = kb->queue_.front().code;
  kb->queue_.pop_front();
  kb->full_ = true;
  kb->machine_.pic().Raise(1);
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
