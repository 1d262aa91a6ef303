// The steps of the timer service's INT 8 routine, for slot_interrupt.cpp
// and its tests; clients use timer/timer_service.h.
#pragma once
#include <cstdint>

// Chooses NextSlot and programs the one-shot until it is due; returns the
// counts from this interrupt to the next. `immediate` passes over slots a
// whole period overdue.
uint32_t Schedule(bool immediate);
// Every armed slot's Count less `charge`.
void Charge(uint32_t charge);
// The whole counts from the counter read in Schedule, which found `elapsed`
// counts since the interrupt, to the start of the new count written after
// it. Carries the fraction of an estimate in LatencyRemainder.
uint32_t CountsUntilNewCount(int32_t elapsed);
