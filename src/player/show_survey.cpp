/*
 * Runs the program to its end, then reads the part starts and the length off the machine. A
 * callback, when given, is called from a pacing event that books its own next turn.
 */
#include "player/show_survey.h"

namespace player {
namespace {

constexpr machine::Time kCallEvery = machine::MillisecondsToUnits(10);

struct Caller {
  machine::Machine& pc;
  const std::function<void()>& call;
};

void OnPace(void* context, machine::Time due) {
  auto& caller = *static_cast<Caller*>(context);
  caller.call();
  caller.pc.scheduler().Schedule(machine::EventId::kHostPace, due + kCallEvery);
}

}  // namespace

ShowOutline SurveyShow(machine::Machine& pc, void (*program)(), const std::function<void()>& now_and_then) {
  // The hook keeps a pointer to this local, so it must outlive the run; declared before the hook,
  // it is destroyed after it.
  Caller caller{pc, now_and_then};
  machine::EventHook pacing;
  if (now_and_then) {
    pacing = pc.scheduler().Hook(machine::EventId::kHostPace, &OnPace, &caller);
    // Only the first call is booked here; OnPace books the later ones.
    pc.scheduler().Schedule(machine::EventId::kHostPace, pc.now() + kCallEvery);
  }
  machine::RunProgram(pc, program);
  ShowOutline outline;
  for (const machine::MarkedStretch& s : pc.markers().stretches())
    outline.parts.push_back({s.name, machine::UnitsToSeconds(s.start)});
  outline.end_seconds = machine::UnitsToSeconds(pc.now());
  return outline;
}

}  // namespace player
