#include "host/show.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "frame/main_block.h"
#include "host/audio_output.h"
#include "host/cp437.h"
#include "host/file_output.h"
#include "host/port_trace.h"
#include "host/progress.h"
#include "host/report.h"
#include "host/stop_request.h"
#include "host/video_recorder.h"
#include "machine/machine.h"

namespace host {
namespace {

constexpr double kKeyHoldSeconds = 0.05;
// How long the whole show runs, for the progress bar's share and time left.
constexpr double kExpectedShowSeconds = 135.0;
// The exit code of a run whose recording could not be finished.
constexpr int kRecordingFailed = 1;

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

RecordSettings RecordSettingsFor(const Options& options) {
  RecordSettings s;
  s.file = *options.record;
  s.width = options.record_width;
  s.height = options.record_height;
  return s;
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
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  pc.dos().SetDirectory(options.dos_dir);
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
    pc.SetListener(trace.get());
  }

  for (const KeyPress& k : options.keys) PressKey(pc, k.at_seconds, k.make_code);
  if (options.until_seconds) ScheduleScriptedStop(pc, machine::SecondsToUnits(*options.until_seconds));
  StopRequestWatch stop_watch;
  if (options.headless) ArmHeadlessPacing(pc);

  std::unique_ptr<VideoRecorder> recorder;
  if (options.record) {
    recorder = std::make_unique<VideoRecorder>(RecordSettingsFor(options));
    std::string error;
    if (!recorder->Start(error)) {
      std::fprintf(stderr, "beatflash: %s\n", error.c_str());
      return 2;
    }
  }

  AudioOutput audio(pc);
  if (options.wav && !audio.RecordWav(*options.wav)) {
    std::fprintf(stderr, "beatflash: cannot write --wav file '%s'\n", options.wav->c_str());
    return 2;
  }
  if (!options.headless) audio.OpenDevice();

  ProgressBar progress(pc, options.until_seconds.value_or(kExpectedShowSeconds), !options.quiet);
  const machine::ProgramTerminated end = machine::RunProgram(pc, &ProgramEntry);
  progress.Finish();
  if (!audio.Finish()) {
    std::fprintf(stderr, "beatflash: cannot write --wav file '%s'\n", options.wav->c_str());
    return 2;
  }
  pc.SetListener(nullptr);
  int exit_code = end.exit_code;
  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) {
      std::fprintf(stderr, "beatflash: %s\n", error.c_str());
      exit_code = kRecordingFailed;
    } else if (!options.quiet) {
      std::fprintf(stderr, "beatflash: recorded %s (%.1f s of show, %llu frames)\n", options.record->c_str(),
                   machine::UnitsToSeconds(pc.now()), static_cast<unsigned long long>(recorder->frames()));
    }
  }
  if (end.runtime_error != 0) std::fprintf(stderr, "beatflash: run-time error %d\n", end.runtime_error);

  if (options.report) {
    RunFacts facts;
    facts.show_seconds = machine::UnitsToSeconds(pc.now());
    facts.host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_wall).count();
    facts.exit_code = exit_code;
    facts.machine = options.machine;
    if (audio.has_device()) facts.audio_underruns = audio.underruns();
    if (!WriteReport(*options.report, BuildReport(pc, facts))) {
      std::fprintf(stderr, "beatflash: cannot write --report file '%s'\n", options.report->c_str());
      return 2;
    }
  }
  return exit_code;
}

}  // namespace host
