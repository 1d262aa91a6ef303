// The program's own computing between device accesses.
//
// The machine runs the program natively, so the time its instructions take
// is charged by hand where it is much more than the loop work folded into
// a device access's own cost: a procedure call per pixel, arithmetic over
// a buffer in main memory. The count is of ordinary integer instructions;
// the machine profile says how long one takes.
#pragma once
#include <cstdint>

#include "machine/machine_core.h"

inline void CpuWork(uint32_t instructions) {
  machine::Machine& pc = machine::Machine::Current();
  pc.Spend(pc.instruction_cost() * instructions);
}
