// Several port listeners on the machine's one listener slot (--trace and the
// report's probes together).
#pragma once
#include <vector>

#include "machine/io_bus.h"

namespace host {

// Repeats port writes, single reads, batches of reads and interrupts to the added listeners, in
// the order they were added and with the arguments unchanged. It doesn't own the listeners, which
// must stay valid while events arrive.
class ListenerFanOut final : public machine::PortListener {
 public:
  // Null is not filtered out, and the calls below go straight through the pointer, so `listener`
  // must not be null.
  void Add(machine::PortListener* listener) { listeners_.push_back(listener); }
  void OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) override {
    for (machine::PortListener* l : listeners_) l->OnPortWrite(when, port, value, width);
  }
  void OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) override {
    for (machine::PortListener* l : listeners_) l->OnPortRead(when, port, value, width);
  }
  // Handed on as one call, so each listener's own OnPortReads decides how to treat the `count`
  // reads.
  void OnPortReads(machine::Time first, machine::Time step, uint64_t count, uint16_t port, uint16_t value,
                   int width) override {
    for (machine::PortListener* l : listeners_) l->OnPortReads(first, step, count, port, value, width);
  }
  void OnInterrupt(machine::Time when, int vector) override {
    for (machine::PortListener* l : listeners_) l->OnInterrupt(when, vector);
  }

 private:
  std::vector<machine::PortListener*> listeners_;
};

}  // namespace host
