// Installation and the slot table operations of the timer service. The
// interrupt routine itself is in slot_interrupt.cpp.
#include "timer/timer_service.h"

#include "frame/exit_chain.h"
#include "frame/marker_tags.h"
#include "platform/marker.h"
#include "timer/pit_channel.h"

namespace {

bool IsClientSlot(uint8_t slot) { return slot != kBiosClockSlot && slot < kTimerSlots; }

bool IsSlotKind(uint8_t kind) { return kind == kChain || kind == kDeferred || kind == kImmediate; }

}  // namespace

void InitTimerUnit() { ResetPitRate(); }

void InstallTimerService() {
  TimerService.PortAccessTime = MeasurePortAccessTime();
  ResetPitRate();
  TimerService.PreviousTimerHandler = GetInterruptVector(kTimerVector);
  for (TimerSlot& slot : TimerService.SlotTable) {
    slot.Count = 0;
    slot.Busy = 0;
    slot.Kind = kDeferred;
    slot.Period = 0;
  }
  TimerSlot& clock = TimerService.SlotTable[kBiosClockSlot];
  clock.Handler = TimerService.PreviousTimerHandler;
  clock.Count = 0;
  clock.Kind = kChain;
  clock.Period = kBiosClockPeriod;
  TimerService.HighestSlot = 0;
  TimerService.NextSlot = 0;
  SetInterruptVector(kTimerVector, &TimerSlotInterrupt);
  MarkState(kTimerServiceMarker, 1);
  AddExitProc(&UninstallTimerService);
}

void UninstallTimerService() {
  DisableInterrupts();
  for (uint8_t i = 1; i < kTimerSlots; ++i) {
    TimerSlot& slot = TimerService.SlotTable[i];
    slot.Count = 0;
    slot.Period = 0;
    slot.Busy = 0;
  }
  EnableInterrupts();
  ResetPitRate();
  SetInterruptVector(kTimerVector, TimerService.PreviousTimerHandler);
  MarkState(kTimerServiceMarker, 0);
  // Again: an interrupt served between the first reset and the vector
  // restore has programmed a one-shot.
  ResetPitRate();
}

uint8_t FindFreeTimerSlot() {
  for (uint8_t i = 1; i < kTimerSlots; ++i) {
    if (TimerService.SlotTable[i].Period == 0) return i;
  }
  return 0;
}

void SetTimerSlot(uint8_t slot, uint8_t kind, uint32_t period, SlotHandler handler) {
  // Slot 0 is the BIOS clock (FindFreeTimerSlot's "none"), and the interrupt
  // knows only the three kinds: arming either would stop a clock.
  if (!IsClientSlot(slot) || !IsSlotKind(kind)) return;
  DisableInterrupts();
  TimerSlot& s = TimerService.SlotTable[slot];
  s.Count = 0;
  s.Handler = handler;
  s.Kind = kind;
  s.Period = period;
  if (TimerService.HighestSlot < slot) TimerService.HighestSlot = slot;
  EnableInterrupts();
}

void ClearTimerSlot(uint8_t slot) {
  if (!IsClientSlot(slot)) return;
  DisableInterrupts();
  TimerSlot& s = TimerService.SlotTable[slot];
  s.Count = 0;
  s.Period = 0;
  s.Busy = 0;
  s.Handler = nullptr;
  while (TimerService.SlotTable[TimerService.HighestSlot].Period == 0 && TimerService.HighestSlot > 0) {
    --TimerService.HighestSlot;
  }
  EnableInterrupts();
}
