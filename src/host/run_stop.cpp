/*
 * Ends a run by queuing Esc on the emulated keyboard, with a scheduled halt behind it in case the
 * program has not finished within the grace time. Both are set in virtual time.
 */
#include "host/run_stop.h"

namespace host {
namespace {

constexpr double kKeyHoldSeconds = 0.05;

void EndRunNow(void* /*context*/, machine::Time /*due*/) { machine::Machine::Current().runtime().Halt(0); }

}  // namespace

// Queues the press and, 0.05 s later, the release, which is the same code with the break bit set.
void PressKey(machine::Machine& pc, double at, uint8_t make_code) {
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at), make_code);
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at + kKeyHoldSeconds),
                              static_cast<uint8_t>(make_code | machine::scancode::kBreakBit));
}

void StopShowAt(machine::Machine& pc, double at_seconds) {
  PressKey(pc, at_seconds, machine::scancode::kEsc);
  pc.scheduler().SetHandler(machine::EventId::kHostStop, &EndRunNow, nullptr);
  const machine::Time backstop = machine::SecondsToUnits(at_seconds + kStopGraceSeconds);
  // An earlier stop already armed stays in force.
  if (pc.scheduler().DueTime(machine::EventId::kHostStop) > backstop)
    pc.scheduler().Schedule(machine::EventId::kHostStop, backstop);
}

}  // namespace host
