// The keyboard controller as the CPU sees it: port 0x60 and IRQ 1.
//
// Models: a queue of scan codes (set 1) arriving at virtual times, each
// placed in the output buffer and signalled on IRQ 1; the data port keeps the
// last byte; status bit 0 of port 0x64 says a byte waits. A byte waits in the
// queue until the previous one was read, as the 8042 holds it, and while
// INT 9 still holds the BIOS's own handler, which would only drop it: a key
// pressed as the program starts reaches the program's handler. The queue is
// kept in order of arrival time, whatever order the bytes were queued in: a
// key pressed live arrives at its press, ahead of scripted keys due later.
// Leaves out: controller commands, the A20 gate, typematic repeat, LEDs.
#pragma once
#include <cstdint>
#include <deque>

#include "machine/io_bus.h"
#include "machine/scheduler.h"
#include "machine/time.h"

namespace machine {

class Machine;

class Keyboard final : public PortDevice {
 public:
  static constexpr uint16_t kDataPort = 0x60;
  static constexpr uint16_t kStatusPort = 0x64;
  static constexpr Time kByteSpacing = MicrosecondsToUnits(500);  // serial link time per byte

  explicit Keyboard(Machine& machine);

  // Queues one scan code byte to arrive at `when` (or as soon as possible),
  // after the bytes queued for `when` or earlier and before later ones.
  void QueueScanCode(Time when, uint8_t code);
  bool HasPending() const { return !queue_.empty(); }
  // INT 9 was set: a byte held while only the BIOS listened comes now.
  void VectorSet();

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

 private:
  struct Pending {
    Time when;
    uint8_t code;
  };
  static void OnEvent(void* self, Time due);
  void Arm();
  bool OnlyTheBiosListens() const;

  Machine& machine_;
  std::deque<Pending> queue_;
  Time next_allowed_ = 0;  // the link is busy with the previous byte until then
  uint8_t data_ = 0;
  bool full_ = false;
  PortClaim data_port_;
  PortClaim status_port_;
  EventHook event_;
};

// Set-1 make codes of the keys the host can press.
namespace scancode {
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kBreakBit = 0x80;
}  // namespace scancode

}  // namespace machine
