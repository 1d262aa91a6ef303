// Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) end the show the
// way Esc does: the signal handler only sets a flag; the host's pacing point
// reads it and presses Esc on the emulated keyboard, so the program runs
// its exit chain and the recordings are finished. A second signal ends
// beatflash at once.
#pragma once
#include "machine/machine.h"
#include "player/watch_io.h"

namespace host {

// Installs the handlers; the destructor puts the previous ones back.
class StopRequestWatch {
 public:
  StopRequestWatch();
  ~StopRequestWatch();
  StopRequestWatch(const StopRequestWatch&) = delete;
  StopRequestWatch& operator=(const StopRequestWatch&) = delete;
};

// True once a stop was asked for (and not yet taken by TakeStopRequest).
bool StopRequested();
// Takes a pending stop request: true when there was one.
bool TakeStopSignal();
// The watched run's stop check: the signals above.
class SignalStopCheck final : public player::StopCheck {
 public:
  bool TakeStop() override { return TakeStopSignal(); }
};
// True once a stop was asked for, taken or not: what waits for a helper
// program then stops waiting for one that has stalled.
bool StopSignalReceived();
// Called at a pacing point: on a pending stop, queues Esc at the present
// virtual time and arms the run's backstop. True when it did.
bool TakeStopRequest(machine::Machine& pc);
// A headless run has no pacing against the wall clock; its pacing point
// only looks for a stop request, every few milliseconds of virtual time,
// for as long as the hook it returns is kept.
[[nodiscard]] machine::EventHook ArmHeadlessPacing(machine::Machine& pc);
}  // namespace host
