// Run-time services: console text, the heap, the random generator, the
// delay, the command line and the program end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Console text at the cursor, no escape handling.
void ConsoleWrite(std::string_view text);
inline void ConsoleWriteLine(std::string_view text = {}) {
  ConsoleWrite(text);
  ConsoleWrite("\r\n");
}
void ConsoleClear();

// GetMem / FreeMem / MemAvail. A block that does not fit is run-time error 203.
void* HeapAllocate(uint32_t size);
void HeapRelease(void* block, uint32_t size);
uint32_t HeapFreeBytes();
// The heap's first byte (far pointers count from it).
void* HeapArenaBase();

uint16_t RandomBelow(uint16_t n);
void RandomizeFromClock();
void DelayMs(uint32_t ms);

int ParamCount();
const std::string& ParamStr(int i);

// One line for the person running the PC, outside the emulated screen.
void HostDiagnostic(std::string_view line);

// The program-end path and its single hook.
using ExitHookProc = void (*)();
ExitHookProc GetExitHook();
void SetExitHook(ExitHookProc hook);
int ExitCode();
[[noreturn]] void Halt(int exit_code);
[[noreturn]] void RunError(int error);
