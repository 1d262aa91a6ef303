#include "machine/pit.h"

#include "machine/machine.h"

namespace machine {
namespace {

// Control word fields (port 0x43).
constexpr int kSelectShift = 6;      // bits 7-6: channel 0..2, 3 = read-back
constexpr int kAccessShift = 4;      // bits 5-4: 0 latch, 1 low byte, 2 high byte, 3 low then high
constexpr uint8_t kAccessMask = 0x03;
constexpr int kModeShift = 1;        // bits 3-1: counting mode 0..5 (6 and 7 repeat 2 and 3)
constexpr uint8_t kModeMask = 0x07;
constexpr int kAccessLatch = 0;
constexpr int kAccessLow = 1;
constexpr int kAccessHigh = 2;

}  // namespace

Pit::Pit(Machine& machine) : machine_(machine) {
  ports_ = machine_.io().Claim(kChannel0Port, 4, this, machine_.profile().isa_port);
  event_ = machine_.scheduler().Hook(EventId::kPit, &Pit::OnEvent, this);
  // The BIOS leaves channel 0 in mode 3 with its largest count, the BIOS tick.
  LoadCount(machine_.now(), true);
}

uint16_t Pit::CounterAt(Time t) const {
  if (!counting_) return frozen_;
  if (t < load_time_) return static_cast<uint16_t>(reload_);
  const uint64_t clocks = (t - load_time_) / kUnitsPerPitCount;
  switch (mode_) {
    case 0:
      return static_cast<uint16_t>(reload_ - clocks);
    case 2:
      return static_cast<uint16_t>(reload_ - clocks % reload_);
    default: {  // mode 3: counts down by two, twice per period
      const uint64_t half = reload_ / 2 ? reload_ / 2 : 1;
      return static_cast<uint16_t>((reload_ & ~1u) - 2 * (clocks % half));
    }
  }
}

void Pit::LoadCount(Time write_time, bool restart) {
  const uint32_t count = pending_count_ == 0 ? kCountZeroCounts : pending_count_;
  if (mode_ == 0 || restart) {
    reload_ = count;
    load_time_ = NextEdgeAfter(write_time);
    counting_ = true;
    armed_ = mode_ == 0;
  } else {
    // Modes 2 and 3 take a new count at the end of the current period.
    const uint64_t period = PitCountsToUnits(reload_);
    const uint64_t done = write_time >= load_time_ ? (write_time - load_time_) / period + 1 : 0;
    load_time_ += done * period;
    reload_ = count;
  }
  ScheduleNext();
}

void Pit::ScheduleNext() {
  if (!counting_) {
    next_irq_ = kNever;
  } else if (mode_ == 0) {
    next_irq_ = armed_ ? load_time_ + PitCountsToUnits(reload_) : kNever;
  } else {
    const Time period = PitCountsToUnits(reload_);
    const Time now = machine_.now();
    Time next = load_time_ + period;
    if (next <= now) next += ((now - next) / period + 1) * period;
    next_irq_ = next;
  }
  if (next_irq_ == kNever) {
    machine_.scheduler().Cancel(EventId::kPit);
  } else {
    machine_.scheduler().Schedule(EventId::kPit, next_irq_);
  }
}

void Pit::OnEvent(void* self, Time due) { static_cast<Pit*>(self)->Fire(due); }

void Pit::Fire(Time due) {
  ++irq_count_;
  machine_.pic().Raise(0);
  if (mode_ == 0) {
    armed_ = false;
    next_irq_ = kNever;
    return;
  }
  const Time period = PitCountsToUnits(reload_);
  next_irq_ = due + period;
  machine_.scheduler().Schedule(EventId::kPit, next_irq_);
}

uint8_t Pit::In8(uint16_t port) {
  if ((port & 3) != 0) return 0xFF;  // channels 1 and 2 are not modelled
  if ((port & 3) == 3) return 0xFF;
  const uint16_t value = latched_ ? latch_ : CounterAt(machine_.now());
  uint8_t byte;
  if (access_ == kAccessLow) {
    byte = static_cast<uint8_t>(value);
    latched_ = false;
  } else if (access_ == kAccessHigh) {
    byte = static_cast<uint8_t>(value >> 8);
    latched_ = false;
  } else if (!read_high_next_) {
    byte = static_cast<uint8_t>(value);
    read_high_next_ = true;
  } else {
    byte = static_cast<uint8_t>(value >> 8);
    read_high_next_ = false;
    latched_ = false;
  }
  return byte;
}

void Pit::Out8(uint16_t port, uint8_t value) {
  const Time now = machine_.now();
  if ((port & 3) == 3) {
    if ((value >> kSelectShift) != 0) return;  // another channel, or read-back
    const int access = (value >> kAccessShift) & kAccessMask;
    if (access == kAccessLatch) {  // counter latch: held until both bytes are read
      if (!latched_) {
        latch_ = CounterAt(now);
        latched_ = true;
        read_high_next_ = false;
      }
      return;
    }
    access_ = access;
    int mode = (value >> kModeShift) & kModeMask;
    if (mode > 5) mode -= 4;  // modes 6 and 7 are 2 and 3
    mode_ = mode;
    write_high_next_ = false;
    read_high_next_ = false;
    latched_ = false;
    // A control word sets OUT to its initial state; in mode 0 no terminal
    // count interrupt comes until a new count is written. The counting
    // element itself runs on.
    armed_ = false;
    if (mode_ == 0) {
      machine_.scheduler().Cancel(EventId::kPit);
      next_irq_ = kNever;
    } else {
      machine_.scheduler().Cancel(EventId::kPit);
      next_irq_ = kNever;
      periodic_restart_ = true;
    }
    return;
  }
  if ((port & 3) != 0) return;
  if (access_ == kAccessLow) {
    pending_count_ = value;
  } else if (access_ == kAccessHigh) {
    pending_count_ = static_cast<uint16_t>(value << 8);
  } else if (!write_high_next_) {
    pending_count_ = (pending_count_ & 0xFF00) | value;
    write_high_next_ = true;
    if (mode_ == 0) {  // the low byte halts counting until the high byte comes
      frozen_ = CounterAt(now);
      counting_ = false;
      armed_ = false;
      machine_.scheduler().Cancel(EventId::kPit);
    }
    return;
  } else {
    pending_count_ = static_cast<uint16_t>((pending_count_ & 0x00FF) | (value << 8));
    write_high_next_ = false;
  }
  LoadCount(now, periodic_restart_);
  periodic_restart_ = false;
}

}  // namespace machine
