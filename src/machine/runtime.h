// The Pascal-style run time the program is linked with: console text, the
// heap, the random generator, the millisecond delay, the command-line words
// and the one program-end path.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/heap.h"
#include "machine/program_end.h"

namespace machine {

class Machine;

// Console text written at the cursor without escape handling.
class TextConsole {
 public:
  virtual ~TextConsole() = default;
  virtual void Write(const uint8_t* data, size_t size) = 0;
  virtual void Clear() = 0;
};

namespace runtime_error {
constexpr int kDiskRead = 100;
constexpr int kDiskWrite = 101;
constexpr int kHeapOverflow = 203;
}  // namespace runtime_error

using ExitHook = void (*)();

// Where a diagnostic line for the person running the emulator goes (the
// host's standard error); the emulated screen never shows it.
using DiagnosticSink = void (*)(void* context, std::string_view line);

class Runtime {
 public:
  static constexpr size_t kMaxWordLength = 255;

  explicit Runtime(Machine& machine);

  // Command-line words as code page 437 bytes, already split at blanks.
  void SetCommandLine(const std::vector<std::string>& words);
  int ParamCount() const { return static_cast<int>(words_.size()); }
  const std::string& ParamStr(int i) const;  // 1-based; empty when missing

  void SetConsole(TextConsole* console) { console_ = console; }
  void ConsoleWrite(const uint8_t* data, size_t size);
  void ConsoleClear();

  Heap& heap() { return heap_; }
  void* Allocate(uint32_t size);  // run-time error 203 when it does not fit

  uint32_t rand_seed = 0;
  uint16_t RandomBelow(uint16_t n);
  void Randomize();  // seed from the DOS clock

  void DelayMs(uint32_t ms);

  // The program-end path: records the exit code, calls the installed hook
  // (clearing the slot first) until none is left, then unwinds the run.
  // Diagnostic lines: kept in order, and passed on to the sink at once.
  void HostDiagnostic(std::string_view line);
  void SetDiagnosticSink(DiagnosticSink sink, void* context) {
    diagnostic_sink_ = sink;
    diagnostic_context_ = context;
  }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

  [[noreturn]] void Halt(int exit_code);
  [[noreturn]] void RunError(int error);
  ExitHook exit_hook = nullptr;
  int exit_code = 0;
  int error_code = 0;

 private:
  Machine& machine_;
  std::vector<std::string> words_;
  TextConsole* console_ = nullptr;
  Heap heap_;
  DiagnosticSink diagnostic_sink_ = nullptr;
  void* diagnostic_context_ = nullptr;
  std::vector<std::string> diagnostics_;
};

}  // namespace machine
