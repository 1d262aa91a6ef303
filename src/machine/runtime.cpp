/*
 * Serves the emulated program's run-time calls, charging console output and random numbers to the
 * machine's virtual clock. A failed allocation goes through RunError into Halt, which runs the
 * exit hooks and then throws ProgramTerminated, so neither returns to its caller. The random
 * sequence depends only on rand_seed.
 */
#include "machine/runtime.h"

#include "machine/machine.h"

namespace machine {

Runtime::Runtime(Machine& machine) : machine_(machine) {}

void Runtime::SetCommandLine(const std::vector<std::string>& words) {
  words_.clear();
  for (const std::string& w : words) {
    // A word is a run of characters above the blank.
    std::string current;
    for (char c : w) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would
      // split words.
      if (static_cast<unsigned char>(c) <= 0x20) {
        if (!current.empty()) words_.push_back(current.substr(0, kMaxWordLength));
        current.clear();
      } else {
        current += c;
      }
    }
    if (!current.empty()) words_.push_back(current.substr(0, kMaxWordLength));
  }
}

const std::string& Runtime::ParamStr(int i) const {
  static const std::string empty;
  if (i < 1 || i > ParamCount()) return empty;
  return words_[i - 1];
}

void Runtime::ConsoleWrite(const uint8_t* data, size_t size) {
  machine_.Spend(machine_.profile().bios_call / 4 * size);
  if (console_) console_->Write(data, size);
}

void Runtime::ConsoleClear() {
  machine_.Spend(machine_.profile().bios_call);
  if (console_) console_->Clear();
}

void* Runtime::Allocate(uint32_t size) {
  void* p = heap_.Allocate(size);
  if (!p) RunError(runtime_error::kHeapOverflow);
  return p;
}

uint16_t Runtime::RandomBelow(uint16_t n) {
  machine_.Spend(machine_.profile().rtl_random);
  rand_seed = rand_seed * 134775813u + 1u;
  // The high half of the 64-bit product scales the seed to 0..n-1: seed 0x80000000 with n = 10
  // gives 5; n = 0 gives 0.
  return static_cast<uint16_t>((static_cast<uint64_t>(rand_seed) * n) >> 32);
}

void Runtime::Randomize() {
  const DosTime t = machine_.dos().GetTime();
  rand_seed = static_cast<uint32_t>(t.second) << 24 | static_cast<uint32_t>(t.hundredths) << 16 |
              static_cast<uint32_t>(t.hour) << 8 | t.minute;
}

void Runtime::DelayMs(uint32_t ms) { machine_.BusyWaitUntil(machine_.now() + MillisecondsToUnits(ms)); }

void Runtime::Halt(int code) {
  exit_code = code;
  while (exit_hook) {
    const ExitHook hook = exit_hook;
    // Cleared before the call so that the hook can install a successor, and a Halt inside it
    // doesn't run it again.
    exit_hook = nullptr;
    hook();
  }
  // Read after the hooks, so a code they store in exit_code is the one reported.
  throw ProgramTerminated{exit_code, error_code};
}

void Runtime::RunError(int error) {
  error_code = error;
  Halt(error);
}

}  // namespace machine
