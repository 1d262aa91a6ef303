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
