// The CPU's interrupt flag and the interrupt vectors.
#pragma once
#include <cstdint>

#include "machine/machine_core.h"

// An interrupt vector holds a procedure without arguments or result.
using InterruptProc = machine::InterruptHandler;

inline void DisableInterrupts() { machine::Machine::Current().DisableInterrupts(); }
inline void EnableInterrupts() { machine::Machine::Current().EnableInterrupts(); }
inline bool InterruptsEnabled() { return machine::Machine::Current().InterruptsEnabled(); }
// PUSHF; CLI ... POPF: keeps a short port sequence whole whatever the flag was.
inline bool SaveAndDisableInterrupts() {
  const bool was_enabled = InterruptsEnabled();
  DisableInterrupts();
  return was_enabled;
}
inline void RestoreInterrupts(bool was_enabled) {
  if (was_enabled) EnableInterrupts();
}
inline InterruptProc GetInterruptVector(uint8_t vector) { return machine::Machine::Current().GetVector(vector); }
inline void SetInterruptVector(uint8_t vector, InterruptProc handler) {
  machine::Machine::Current().SetVector(vector, handler);
}
// Calls an interrupt routine as an interrupt does: flags pushed, far call;
// the routine's own return pops the flags.
inline void CallInterruptProc(InterruptProc handler) {
  machine::Machine::Current().CallHandlerAsInterrupt(handler);
}
