// DAC colour writes and the vertical retrace wait.
#pragma once
#include <cstdint>

// One DAC entry := (red, green, blue), levels 0..63, written unmasked. The
// index write and its three data bytes are kept whole against an interrupt
// that uses the DAC too.
void SetDacColour(uint8_t colour, uint8_t red, uint8_t green, uint8_t blue);
// Waits while a vertical retrace is in progress (returns at once outside one).
void WaitRetraceEnd();
// Waits until a vertical retrace is in progress (returns at once inside one).
void WaitRetraceBegin();
// Returns at the start of the next vertical retrace: a retrace in progress
// is waited out first.
void WaitRetrace();
