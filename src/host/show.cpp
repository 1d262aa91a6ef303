#include "host/show.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "frame/main_block.h"
#include "host/audio_output.h"
#include "host/cp437.h"
#include "host/file_output.h"
#include "host/frame_capture.h"
#include "host/frame_fanout.h"
#include "host/listener_fanout.h"
#include "host/port_trace.h"
#include "host/progress.h"
#include "host/report.h"
#include "host/run_stop.h"
#include "host/show_recorder.h"
#include "host/stop_request.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl_window.h"
#endif
#include "machine/machine.h"

namespace host {
namespace {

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

#ifdef BEATFLASH_WINDOW
// A window is the default where there is a display to show it on.
bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}
#endif

// What the program tells the person running it, outside the emulated screen.
void PrintDiagnostic(void* /*context*/, std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}

RecordSettings RecordSettingsFor(const Options& options) {
  RecordSettings s;
  s.file = *options.record;
  s.width = options.record_width;
  s.height = options.record_height;
  s.quality = options.record_high_quality ? RecordQuality::kHigh : RecordQuality::kStandard;
  s.audio_rate = AudioOutput::kWavRate;
  return s;
}

ClockTime HostLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

int RunShow(const Options& options, void (*program)(), machine::FrameSink* watcher) {
  const auto start_wall = std::chrono::steady_clock::now();
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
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
  if (options.until_seconds) StopShowAt(pc, *options.until_seconds);
  StopRequestWatch stop_watch;

  FrameFanout frames;
  frames.Add(watcher);
  std::unique_ptr<FrameCapture> capture;
  if (options.frames_dir || !options.screenshots.empty()) {
    std::vector<Screenshot> shots;
    for (const ScreenshotRequest& s : options.screenshots) shots.push_back({s.at_seconds, s.file});
    capture = std::make_unique<FrameCapture>(options.frames_dir, std::move(shots));
    frames.Add(capture.get());
  }
#ifdef BEATFLASH_WINDOW
  std::unique_ptr<SdlWindow> window;
  if (!options.headless && DisplayAvailable()) {
    std::string error;
    window = SdlWindow::Open(pc, {options.scale, options.fullscreen}, &error);
    if (!window) std::fprintf(stderr, "beatflash: %s; running without a window\n", error.c_str());
    frames.Add(window.get());
  }
  const bool windowed = window != nullptr;
#else
  const bool windowed = false;
#endif
  if (!windowed) ArmHeadlessPacing(pc);

  AudioOutput audio(pc, options.line_gain_db);
  if (options.wav && !audio.RecordWav(*options.wav)) {
    std::fprintf(stderr, "beatflash: cannot write --wav file '%s'\n", options.wav->c_str());
    return 2;
  }
  std::unique_ptr<ShowRecorder> recorder;
  if (options.record) {
    recorder = std::make_unique<ShowRecorder>(RecordSettingsFor(options));
    std::string error;
    if (!recorder->Start(error)) {
      std::fprintf(stderr, "beatflash: %s\n", error.c_str());
      return 2;
    }
    frames.Add(recorder.get());
    audio.AddSoundSink(recorder.get());
  }
  if (!frames.empty()) pc.vga().SetFrameSink(&frames);
  if (!options.headless) audio.OpenDevice();
#ifdef BEATFLASH_WINDOW
  if (window && audio.has_device()) window->LetAudioPace();
#endif

  ProgressBar progress(pc, options.until_seconds.value_or(kExpectedShowSeconds), !options.quiet);
  const machine::ProgramTerminated end = machine::RunProgram(pc, program ? program : &ProgramEntry);
  progress.Finish();
  if (!audio.Finish()) {
    std::fprintf(stderr, "beatflash: cannot write --wav file '%s'\n", options.wav->c_str());
    return 2;
  }
  pc.SetListener(nullptr);
  int exit_code = end.exit_code;
  pc.vga().SetFrameSink(nullptr);
  if (capture && !capture->Finish(pc.now()) && exit_code == 0) exit_code = kRecordingFailed;
  if (recorder) {
    std::string error;
    if (!recorder->Finish(pc.now(), error)) {
      std::fprintf(stderr, "beatflash: %s\n", error.c_str());
      if (exit_code == 0) exit_code = kRecordingFailed;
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
    facts.timer_probe = timer_probe.get();
    if (audio.has_device()) facts.audio_underruns = audio.underruns();
    if (!WriteReport(*options.report, BuildReport(pc, facts))) {
      std::fprintf(stderr, "beatflash: cannot write --report file '%s'\n", options.report->c_str());
      return 2;
    }
  }
  return exit_code;
}

}  // namespace host
