// The INT 8 routine of the timer service: serve the slot that is due,
// choose the next one and program the one-shot until then.
#include "frame/marker_tags.h"
#include "frame/pic_ports.h"
#include "platform/marker.h"
#include "platform/ports.h"
#include "timer/count_start.h"
#include "timer/pit_channel.h"
#include "timer/pit_ports.h"
#include "timer/slot_interrupt.h"
#include "timer/timer_service.h"

static_assert(kTimerSlots == kMarkedTimerSlots, "the report lists every slot");

namespace {

void EndOfInterrupt() { OutPortB(pic_port::kCommand, pic_port::kNonSpecificEoi); }

void ServeChain(TimerSlot& slot) {
  slot.Busy = 1;
  Charge(Schedule(false));
  EndOfInterrupt();
  // PUSHF; CALL FAR: the BIOS handler returns with its IRET (and sends an
  // EOI of its own).
  CallInterruptProc(TimerService.PreviousTimerHandler);
  slot.Busy = 0;
}

void ServeDeferred(TimerSlot& slot) {
  slot.Busy = 1;
  Charge(Schedule(false));
  EndOfInterrupt();
  if (slot.Handler) slot.Handler();  // interrupts are enabled since the scheduling
  slot.Busy = 0;
}

void ServeImmediate(TimerSlot& slot) {
  slot.Busy = 1;
  if (slot.Handler) slot.Handler();
  Charge(Schedule(true));
  EndOfInterrupt();
  slot.Busy = 0;
}

}  // namespace

uint32_t Schedule(bool immediate) {
  auto& table = TimerService.SlotTable;
  int32_t m = table[kBiosClockSlot].Count;
  uint8_t next = kBiosClockSlot;
  for (uint8_t i = 1; i <= TimerService.HighestSlot; ++i) {
    const TimerSlot& s = table[i];
    if (s.Period == 0 || s.Count >= m) continue;
    // A slot a whole period overdue waits for the next Chain or Deferred
    // scheduling.
    if (immediate && static_cast<int64_t>(s.Count) <= -static_cast<int64_t>(s.Period)) continue;
    m = s.Count;
    next = i;
  }
  TimerService.NextSlot = next;
  table[next].Count = static_cast<int32_t>(table[next].Period + static_cast<uint32_t>(m));

  DisableInterrupts();
  OutPortB(pit_port::kControl, pit_port::kOneShotLowHigh);
  // From the interrupt to the edge where the count written below starts.
  const auto start = static_cast<int32_t>(CountsUntilNewCountStarts());
  // Slot 0 caps m at 65536 and start is at least 1, so this fits 16 bits.
  const int32_t remaining = m - start;
  uint16_t count;
  uint32_t charge;
  if (remaining < MinTimerCount) {  // due within the floor, or overdue
    count = static_cast<uint16_t>(MinTimerCount);
    charge = static_cast<uint32_t>(start + MinTimerCount);
  } else {
    count = static_cast<uint16_t>(remaining);
    charge = static_cast<uint32_t>(m);
  }
  WriteChannel0Count(count);
  EnableInterrupts();
  return charge;
}

void Charge(uint32_t charge) {
  for (uint8_t i = 0; i <= TimerService.HighestSlot; ++i) {
    TimerSlot& s = TimerService.SlotTable[i];
    if (s.Period != 0) s.Count = static_cast<int32_t>(static_cast<uint32_t>(s.Count) - charge);
  }
}

// Entered from IRQ 0 with interrupts disabled. The interrupted code's
// complete register state, 32-bit registers included, is saved and restored
// by the platform's interrupt entry: this routine is called at a safe point
// between two of the program's accesses and returns to it unchanged.
void TimerSlotInterrupt() {
  const uint8_t s = TimerService.NextSlot;
  TimerService.CurrentSlot = s;
  TimerSlot& slot = TimerService.SlotTable[s];
  if (slot.Busy != 0) {
    // Nested inside this same slot's service: try it again shortly, with
    // nothing scheduled or charged.
    ++TimerService.Stats.BusyRetries;
    MarkCount(kSlotBusyMarker);
    EndOfInterrupt();
    SetPitCount(static_cast<uint16_t>(MinTimerCount));
    return;
  }
  ++TimerService.Stats.Interrupts[s];
  MarkCount(kSlotServedMarker, s);
  switch (slot.Kind) {
    case kChain:
      ServeChain(slot);
      break;
    case kImmediate:
      ServeImmediate(slot);
      break;
    default:  // kDeferred; SetTimerSlot stores no other kind
      ServeDeferred(slot);
      break;
  }
}
