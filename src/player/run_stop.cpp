/*
 * Books key presses and the end of a run ahead, at show times on the machine.
 */
#include "player/run_stop.h"

namespace player {
namespace {

constexpr double kKeyHoldSeconds = 0.05;

}  // namespace

void PressKey(machine::Machine& pc, double at, uint8_t make_code) {
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at), make_code);
  // The release is the make code with the break bit set: Esc at 10 s is let go at 10.05 s, before
  // the halt at 11 s.
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at + kKeyHoldSeconds),
                              static_cast<uint8_t>(make_code | machine::scancode::kBreakBit));
}

void StopShowAt(machine::Machine& pc, double at_seconds) {
  PressKey(pc, at_seconds, machine::scancode::kEsc);
  pc.HaltAt(machine::SecondsToUnits(at_seconds + kStopGraceSeconds));
}

}  // namespace player
