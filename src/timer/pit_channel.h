// Channel 0 of the PIT as the timer service and the frame slot use it: the
// BIOS rate, a one-shot count, the latched counter, and the time one port
// access takes.
#pragma once
#include <cstdint>

// Channel 0 in mode 3 with count 65536; leaves the interrupt flag alone.
void ResetPitRate();
// Channel 0 in mode 0 with `count` (0 = 65536); ends with interrupts enabled.
void SetPitCount(uint16_t count);
// The latched channel 0 counter; ends with interrupts enabled.
uint16_t ReadPitCount();
// The time of one PIT port access, in 1/1024 count, timed with the PIT over
// a run of accesses. Leaves channel 0 in mode 0; the caller resets it.
uint32_t MeasurePortAccessTime();
