// 8253/8254 programmable interval timer, channel 0 (ports 0x40, 0x43).
//
// Models channel 0 in modes 0 (interrupt on terminal count), 2 (rate
// generator) and 3 (square wave) with binary counts: the count loading on the
// clock edge after it is written, the counter running on past zero in mode 0
// (wrapping to 0xFFFF), the counter latch command, low/high byte access with
// its toggles, and OUT0 wired to IRQ 0. The counter is derived from the
// virtual clock when read; nothing is counted by polling. Leaves out:
// channels 1 and 2 (their ports read 0xFF), BCD counting, modes 1, 4, 5, the
// gate input and the read-back command.
#pragma once
#include <cstdint>

#include "machine/io_bus.h"
#include "machine/scheduler.h"
#include "machine/time.h"

namespace machine {

class Machine;

class Pit final : public PortDevice {
 public:
  static constexpr uint16_t kChannel0Port = 0x40;
  static constexpr uint16_t kControlPort = 0x43;
  // A count of 0 runs the whole 16-bit counter.
  static constexpr uint32_t kCountZeroCounts = 65536;

  explicit Pit(Machine& machine);

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // State for tests and reports.
  uint16_t CounterAt(Time t) const;
  int mode() const { return mode_; }
  uint32_t reload() const { return reload_; }
  uint64_t irq_count() const { return irq_count_; }

 private:
  static void OnEvent(void* self, Time due);
  void Fire(Time due);
  void LoadCount(Time write_time, bool restart);
  void ScheduleNext();
  static Time NextEdgeAfter(Time t) { return (t / kUnitsPerPitCount + 1) * kUnitsPerPitCount; }

  Machine& machine_;
  int mode_ = 3;
  int access_ = 3;                 // 1 low byte, 2 high byte, 3 low then high
  uint32_t reload_ = kPitCountsPerBiosTick;  // the count last loaded, 1..65536
  uint16_t pending_count_ = 0;     // bytes written so far
  bool write_high_next_ = false;
  bool read_high_next_ = false;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool counting_ = true;
  uint16_t frozen_ = 0;            // counter value while halted
  Time load_time_ = 0;             // clock edge at which reload_ was loaded
  bool armed_ = false;             // mode 0: terminal count still to come
  bool periodic_restart_ = false;  // a control word was written: the next count starts afresh
  Time next_irq_ = kNever;
  uint64_t irq_count_ = 0;
  PortClaim ports_;
  EventHook event_;
};

}  // namespace machine
