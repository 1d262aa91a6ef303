/*
 * Forwards each run-time service to the runtime of the machine that is current at the moment of
 * the call. Nothing is kept here between calls: the heap, the exit hook and the exit code all live
 * in that machine's runtime.
 */
#include "platform/runtime.h"

#include <type_traits>

#include "machine/machine_core.h"
#include "machine/runtime.h"

// The hook pointer passes to and from the machine's runtime without a cast, so the two
// declarations of its type must stay identical.
static_assert(std::is_same_v<ExitHookProc, machine::ExitHook>);

namespace {
machine::Runtime& RunTime() { return machine::Machine::Current().runtime(); }
}  // namespace

void ConsoleWrite(std::string_view text) {
  // The length goes along because a string_view need not end in a NUL.
  RunTime().ConsoleWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
void ConsoleClear() { RunTime().ConsoleClear(); }

void* HeapAllocate(uint32_t size) { return RunTime().Allocate(size); }
void HeapRelease(void* block, uint32_t size) { RunTime().heap().Release(block, size); }
uint32_t HeapFreeBytes() { return RunTime().heap().FreeBytes(); }
void* HeapArenaBase() { return RunTime().heap().Base(); }

uint16_t RandomBelow(uint16_t n) { return RunTime().RandomBelow(n); }
void RandomizeFromClock() { RunTime().Randomize(); }
void DelayMs(uint32_t ms) { RunTime().DelayMs(ms); }

int ParamCount() { return RunTime().ParamCount(); }
const std::string& ParamStr(int i) { return RunTime().ParamStr(i); }

void HostDiagnostic(std::string_view line) { RunTime().HostDiagnostic(line); }

ExitHookProc GetExitHook() { return RunTime().exit_hook; }
void SetExitHook(ExitHookProc hook) { RunTime().exit_hook = hook; }
int ExitCode() { return RunTime().exit_code; }
void Halt(int exit_code) { RunTime().Halt(exit_code); }
void RunError(int error) { RunTime().RunError(error); }
