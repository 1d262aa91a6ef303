#include "host/run/stop_request.h"

#include <csignal>
#include <iterator>

#include "host/run/raw_terminal.h"
#include "player/run_stop.h"

namespace host {
namespace {

constexpr machine::Time kHeadlessPaceEvery = machine::MillisecondsToUnits(10);

volatile std::sig_atomic_t stop_signal = 0;
bool stop_taken = false;

// Ctrl+C, Ctrl+\, kill's default and a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)]{};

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
  // No SA_RESTART: a call that waits (opening a FIFO, writing into a full
  // pipe) returns EINTR, so that the stop is seen at once.
  action.sa_flags = 0;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &previous[i]);
}

StopRequestWatch::~StopRequestWatch() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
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
