// A machine with the timer service installed over a recording BIOS clock,
// and slot handlers that log when they are entered.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "timer/timer_service.h"

namespace test {

struct Served {
  int slot;
  machine::Time when;
};
inline std::vector<Served> g_served;

inline machine::Time Now() { return machine::Machine::Current().now(); }
inline double Counts(machine::Time t) { return static_cast<double>(t) / machine::kUnitsPerPitCount; }

// The BIOS's INT 8, logged as slot 0.
inline void RecordBiosTick() {
  g_served.push_back({0, Now()});
  machine::Bios::TimerInterrupt();
}

template <int N>
void RecordSlot() {
  g_served.push_back({N, Now()});
}

// Program start and InstallTimerService, with INT 8 the recording BIOS clock.
inline void InstallOverRecordingClock(machine::Machine& pc) {
  g_served.clear();
  ResetTimerServiceState();
  pc.SetVector(kTimerVector, &RecordBiosTick);
  InitTimerUnit();
  InstallTimerService();
}

inline std::vector<machine::Time> TimesOf(int slot, machine::Time from = 0) {
  std::vector<machine::Time> times;
  for (const Served& s : g_served) {
    if (s.slot == slot && s.when >= from) times.push_back(s.when);
  }
  return times;
}

inline void RunFor(machine::Machine& pc, machine::Time span) { pc.BusyWaitUntil(pc.now() + span); }

}  // namespace test
