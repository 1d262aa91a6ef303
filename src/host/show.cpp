#include "host/show.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "frame/main_block.h"
#include "host/cp437.h"
#include "host/file_output.h"
#include "host/listener_fanout.h"
#include "host/port_trace.h"
#include "host/progress.h"
#include "host/report.h"
#include "machine/machine.h"

namespace host {
namespace {

constexpr double kKeyHoldSeconds = 0.05;
// After a scripted stop has pressed Esc, the program gets this long to end
// by itself before the run is ended for it.
constexpr double kStopGraceSeconds = 1.0;
// How long the whole show runs, for the progress bar's share and time left.
constexpr double kExpectedShowSeconds = 135.0;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PressKey(machine::Machine& pc, double at, uint8_t make_code) {
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at), make_code);
  pc.keyboard().QueueScanCode(machine::SecondsToUnits(at + kKeyHoldSeconds),
                              static_cast<uint8_t>(make_code | machine::scancode::kBreakBit));
}

void EndRunNow(void* /*context*/, machine::Time /*due*/) { machine::Machine::Current().runtime().Halt(0); }

// What the program tells the person running it, outside the emulated screen.
void PrintDiagnostic(void* /*context*/, std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}

ClockTime HostLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

int RunShow(const Options& options) {
  const auto start_wall = std::chrono::steady_clock::now();
  machine::Machine pc(*machine::FindMachineProfile(options.machine));
  pc.dos().SetDirectory(options.dos_dir);
  if (options.music) pc.dos().MapFile("musiikki.s3m", *options.music);
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  const ClockTime clock = options.clock.value_or(HostLocalTime());
  pc.dos().SetClock(clock.hour, clock.minute, clock.second);

  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(ToCodePage437(w));
  pc.runtime().SetCommandLine(words);

  File stdout_file;
  std::unique_ptr<FileOutput> stdout_device;
  if (options.dos_stdout) {
    stdout_file.reset(std::fopen(options.dos_stdout->c_str(), "wb"));
    if (!stdout_file) {
      std::fprintf(stderr, "beatflash: cannot write --dos-stdout file '%s'\n", options.dos_stdout->c_str());
      return 2;
    }
    stdout_device = std::make_unique<FileOutput>(stdout_file.get());
    pc.dos().SetStdout(stdout_device.get());
  }
  File trace_file;
  std::unique_ptr<PortTrace> trace;
  if (options.trace) {
    trace_file.reset(std::fopen(options.trace->c_str(), "w"));
    if (!trace_file) {
      std::fprintf(stderr, "beatflash: cannot write --trace file '%s'\n", options.trace->c_str());
      return 2;
    }
    trace = std::make_unique<PortTrace>(trace_file.get());
  }
  std::unique_ptr<TimerProbe> timer_probe;
  if (options.report) timer_probe = std::make_unique<TimerProbe>(pc);
  ListenerFanOut listeners;
  if (trace) listeners.Add(trace.get());
  if (timer_probe) listeners.Add(timer_probe.get());
  if (trace || timer_probe) pc.SetListener(&listeners);

  for (const KeyPress& k : options.keys) PressKey(pc, k.at_seconds, k.make_code);
  if (options.until_seconds) {
    PressKey(pc, *options.until_seconds, machine::scancode::kEsc);
    pc.scheduler().SetHandler(machine::EventId::kHostStop, &EndRunNow, nullptr);
    pc.scheduler().Schedule(machine::EventId::kHostStop,
                            machine::SecondsToUnits(*options.until_seconds + kStopGraceSeconds));
  }

  ProgressBar progress(pc, options.until_seconds.value_or(kExpectedShowSeconds), !options.quiet);
  const machine::ProgramTerminated end = machine::RunProgram(pc, &ProgramEntry);
  progress.Finish();
  pc.SetListener(nullptr);
  if (end.runtime_error != 0) std::fprintf(stderr, "beatflash: run-time error %d\n", end.runtime_error);

  if (options.report) {
    RunFacts facts;
    facts.show_seconds = machine::UnitsToSeconds(pc.now());
    facts.host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_wall).count();
    facts.exit_code = end.exit_code;
    facts.machine = options.machine;
    facts.timer_probe = timer_probe.get();
    if (!WriteReport(*options.report, BuildReport(pc, facts))) {
      std::fprintf(stderr, "beatflash: cannot write --report file '%s'\n", options.report->c_str());
      return 2;
    }
  }
  return end.exit_code;
}

}  // namespace host
