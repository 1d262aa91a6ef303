// Where a new channel 0 count starts, to the PIT count, from inside the
// timer interrupt.
#pragma once
#include <cstdint>

// Latches channel 0 (in mode 0, past the terminal count that raised this
// interrupt) until it knows on which clock edge a count written by the next
// two port accesses will start, and returns the counts from the interrupt
// to that edge. Runs with interrupts disabled; uses the service's measured
// port access time.
uint32_t CountsUntilNewCountStarts();
