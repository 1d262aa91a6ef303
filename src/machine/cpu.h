// What the machine models of the CPU: the interrupt flag and the vector table.
//
// An interrupt vector holds a plain function pointer; delivery calls it on
// the host stack, with the flag cleared, and restores the flag on return as
// IRET would.
#pragma once
#include <array>

namespace machine {

using InterruptHandler = void (*)();

struct Cpu {
  bool interrupt_flag = true;
  std::array<InterruptHandler, 256> vectors{};
  int nesting = 0;  // interrupt handlers currently running
};

}  // namespace machine
