// The terminal in raw mode while the module player takes keys from it:
// no line editing, no echo, reads that never wait; Ctrl+C still signals.
// The settings it found are put back when it ends, by any signal that
// ends the process (a second Ctrl+C, SIGTERM, SIGQUIT, a crash), since
// tcsetattr may be called from a signal handler, and while Ctrl+Z has the
// player stopped. A player in the background leaves the terminal alone.
#pragma once
#include <string>

namespace host {

class RawTerminal {
 public:
  // Raw mode on standard input when it is a terminal (`active()` says).
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool active() const { return active_; }
  // The bytes typed since the last call (none waits).
  std::string Read();

 private:
  bool active_ = false;
};

// Puts the terminal back as RawTerminal found it; safe in a signal handler,
// and nothing when no RawTerminal is active.
void RestoreTerminal();

}  // namespace host
