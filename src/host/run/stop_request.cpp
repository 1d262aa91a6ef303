#include "host/run/stop_request.h"

#include <csignal>

#include "host/run/raw_terminal.h"
#include "player/run_stop.h"

namespace host {
namespace {

constexpr machine::Time kHeadlessPaceEvery = machine::MillisecondsToUnits(10);

volatile std::sig_atomic_t stop_signal = 0;
bool stop_taken = false;

struct sigaction previous_int{}, previous_term{}, previous_hup{};

extern "C" void OnStopSignal(int signal_number) {
  if (stop_signal) {
    // The second request: the user wants out now, with the terminal as
    // the module player found it.
    RestoreTerminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  stop_signal = 1;
}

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
  sigaction(SIGHUP, &action, &previous_hup);
}

StopRequestWatch::~StopRequestWatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  sigaction(SIGHUP, &previous_hup, nullptr);
}

bool StopRequested() { return stop_signal != 0 && !stop_taken; }

bool StopSignalReceived() { return stop_signal != 0; }

bool TakeStopSignal() {
  if (!StopRequested()) return false;
  // The flag stays set, so that a second signal ends the process.
  stop_taken = true;
  return true;
}

bool TakeStopRequest(machine::Machine& pc) {
  if (!TakeStopSignal()) return false;
  player::StopShowAt(pc, machine::UnitsToSeconds(pc.now()));
  return true;
}

machine::EventHook ArmHeadlessPacing(machine::Machine& pc) {
  machine::EventHook hook = pc.scheduler().Hook(machine::EventId::kHostPace, &OnHeadlessPace, &pc);
  pc.scheduler().Schedule(machine::EventId::kHostPace, pc.now() + kHeadlessPaceEvery);
  return hook;
}

}  // namespace host
