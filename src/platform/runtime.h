// Run-time services: console text, the heap, the random generator, the
// delay, the command line and the program end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine.h"

inline machine::Runtime& RunTime() { return machine::Machine::Current().runtime(); }

// Console text at the cursor, no escape handling.
inline void ConsoleWrite(std::string_view text) {
  RunTime().ConsoleWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
inline void ConsoleWriteLine(std::string_view text = {}) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}
inline void ConsoleClear() { RunTime().ConsoleClear(); }

// GetMem / FreeMem / MemAvail. A block that does not fit is run-time error 203.
inline void* HeapAllocate(uint32_t size) { return RunTime().Allocate(size); }
inline void HeapRelease(void* block, uint32_t size) { RunTime().heap().Release(block, size); }
inline uint32_t HeapFreeBytes() { return RunTime().heap().FreeBytes(); }

inline uint16_t RandomBelow(uint16_t n) { return RunTime().RandomBelow(n); }
inline void RandomizeFromClock() { RunTime().Randomize(); }
inline void DelayMs(uint32_t ms) { RunTime().DelayMs(ms); }

inline int ParamCount() { return RunTime().ParamCount(); }
inline const std::string& ParamStr(int i) { return RunTime().ParamStr(i); }

// One line for the person running the PC, outside the emulated screen.
inline void HostDiagnostic(std::string_view line) { RunTime().HostDiagnostic(line); }

// The program-end path and its single hook.
using ExitHookProc = machine::ExitHook;
inline ExitHookProc GetExitHook() { return RunTime().exit_hook; }
inline void SetExitHook(ExitHookProc hook) { RunTime().exit_hook = hook; }
inline int ExitCode() { return RunTime().exit_code; }
[[noreturn]] inline void Halt(int exit_code) { RunTime().Halt(exit_code); }
[[noreturn]] inline void RunError(int error) { RunTime().RunError(error); }
