#include "host/stop_request.h"

#include <csignal>

namespace host {
namespace {

constexpr double kKeyHoldSeconds = 0.05;
// After a scripted stop has pressed Esc, the program gets this long to end
// by itself before the run is ended for it.
constexpr double kStopGraceSeconds = 1.0;
constexpr machine::Time kHeadlessPaceEvery = machine::MillisecondsToUnits(10);

volatile std::sig_atomic_t stop_signal = 0;
bool stop_taken = false;

struct sigaction previous_int{}, previous_term{};

extern "C" void OnStopSignal(int signal_number) {
  if (stop_signal) {
    // The second request: the user wants out now.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  stop_signal = 1;
}

void EndRunNow(void* /*context*/, machine::Time /*due*/) { machine::Machine::Current().runtime().Halt(0); }

void OnHeadlessPace(void* context, machine::Time due) {
  auto& pc = *static_cast<machine::Machine*>(context);
  if (TakeStopRequest(pc)) return;
  pc.scheduler().Schedule(machine::EventId::kHostPace, due + kHeadlessPaceEvery);
}

}  // namespace

StopRequestWatch::StopRequestWatch() {
  stop_signal = 0;
  stop_taken = false;
  struct sigaction action{};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

StopRequestWatch::~StopRequestWatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool StopRequested() { return stop_signal != 0 && !stop_taken; }

void ScheduleScriptedStop(machine::Machine& pc, machine::Time at) {
  pc.keyboard().QueueScanCode(at, machine::scancode::kEsc);
  pc.keyboard().QueueScanCode(at + machine::SecondsToUnits(kKeyHoldSeconds),
                              static_cast<uint8_t>(machine::scancode::kEsc | machine::scancode::kBreakBit));
  const machine::Time backstop = at + machine::SecondsToUnits(kStopGraceSeconds);
  if (pc.scheduler().DueTime(machine::EventId::kHostStop) <= backstop) return;  // an earlier stop stands
  pc.scheduler().SetHandler(machine::EventId::kHostStop, &EndRunNow, nullptr);
  pc.scheduler().Schedule(machine::EventId::kHostStop, backstop);
}

bool TakeStopRequest(machine::Machine& pc) {
  if (!StopRequested()) return false;
  // The flag stays set, so that a second signal ends the process.
  stop_taken = true;
  ScheduleScriptedStop(pc, pc.now());
  return true;
}

void ArmHeadlessPacing(machine::Machine& pc) {
  pc.scheduler().SetHandler(machine::EventId::kHostPace, &OnHeadlessPace, &pc);
  pc.scheduler().Schedule(machine::EventId::kHostPace, pc.now() + kHeadlessPaceEvery);
}

}  // namespace host
