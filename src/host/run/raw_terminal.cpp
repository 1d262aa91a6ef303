#include "host/run/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace host {
namespace {

struct termios saved{}, raw_mode{};
volatile std::sig_atomic_t saved_valid = 0;

// Signals whose default action ends the process and that the stop watch
// (host/run/stop_request.h) does not handle itself.
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previous[sizeof kFatalSignals / sizeof kFatalSignals[0]]{};

extern "C" void RestoreAndDie(int signal_number) {
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

struct sigaction previous_stop{};

// Ctrl+Z: the shell gets its terminal back as it was; raw again once the
// player is brought back.
extern "C" void RestoreAndStop(int /*signal_number*/) {
  RestoreTerminal();
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine{};
  sigaction(SIGTSTP, &stop, &mine);
  std::raise(SIGTSTP);  // stops here until continued
  sigaction(SIGTSTP, &mine, nullptr);
  if (saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
}

}  // namespace

void RestoreTerminal() {
  if (saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

RawTerminal::RawTerminal() {
  // A player started in the background leaves the terminal to the shell
  // (and changing it from there would stop the player).
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  raw_mode = saved;
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw_mode.c_cc[VMIN] = 0;
  raw_mode.c_cc[VTIME] = 0;
  saved_valid = 1;
  struct sigaction action{};
  action.sa_handler = &RestoreAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &action, &previous[i]);
  struct sigaction stop{};
  stop.sa_handler = &RestoreAndStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previous_stop);
  active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0;
}

RawTerminal::~RawTerminal() {
  if (!saved_valid) return;
  RestoreTerminal();
  saved_valid = 0;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &previous[i], nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
}

std::string RawTerminal::Read() {
  std::string typed;
  if (!active_) return typed;
  char buf[64];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    typed.append(buf, static_cast<size_t>(n));
  }
  return typed;
}

}  // namespace host
