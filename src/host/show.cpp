#include "host/show.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "frame/main_block.h"
#include "frame/play_module.h"
#include "host/audio_output.h"
#include "host/cp437.h"
#include "host/embedded_song.h"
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
#include "host/watch_session.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl_audio.h"
#include "host/sdl_window.h"
#endif
#include "machine/machine.h"

namespace host {
namespace {

// The exit code of a run whose recording could not be finished.
constexpr int kRecordingFailed = 1;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A window is the default where there is a display to show it on.
bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// What the program tells the person running it, outside the emulated screen.
void PrintDiagnostic(void* /*context*/, std::string_view line) {
  std::fprintf(stderr, "beatflash: %.*s\n", static_cast<int>(line.size()), line.data());
}
void IgnoreDiagnostic(void* /*context*/, std::string_view /*line*/) {}

RecordSettings RecordSettingsFor(const Options& options) {
  RecordSettings s;
  s.file = *options.record;
  s.width = options.record_width;
  s.height = options.record_height;
  s.audio_rate = AudioOutput::kWavRate;
  return s;
}

ClockTime HostLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

// What every run of the show shares, whichever machine runs it: a seek
// replays with the same start clock.
struct RunContext {
  void (*program)() = nullptr;
  ClockTime clock;
  std::chrono::steady_clock::time_point start_wall;
  machine::FrameSink* watcher = nullptr;  // sees every frame of the run
  WatchSession* watch = nullptr;          // null for a headless run
  SoundDevice* sound = nullptr;           // a run heard without a window (the module player)
};

// The DOS command line in code page 437.
std::vector<std::string> DosWords(const Options& options) {
  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(ToCodePage437(w));
  return words;
}

// The machine as the options ask for it, up to the program's start.
void ConfigureMachine(machine::Machine& pc, const Options& options, const ClockTime& clock) {
  pc.dos().SetDirectory(options.dos_dir);
  if (options.music) pc.dos().MapFile("musiikki.s3m", *options.music);
  pc.dos().ProvideFile("musiikki.s3m", EmbeddedSong());
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  pc.dos().SetClock(clock.hour, clock.minute, clock.second);
  pc.runtime().SetCommandLine(DosWords(options));
  for (const KeyPress& k : options.keys) PressKey(pc, k.at_seconds, k.make_code);
  if (options.until_seconds) StopShowAt(pc, *options.until_seconds);
}

// The parts and the length of the show these options give: the same run
// headless, quietly, with nothing composed and nothing kept.
ShowOutline SurveyShow(const Options& options, const RunContext& run) {
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  ConfigureMachine(pc, options, run.clock);
  pc.runtime().SetDiagnosticSink(&IgnoreDiagnostic, nullptr);
  machine::RunProgram(pc, run.program ? run.program : &ProgramEntry);
  ShowOutline outline;
  for (const machine::MarkedStretch& s : pc.markers().stretches())
    outline.parts.push_back({s.name, machine::UnitsToSeconds(s.start)});
  outline.end_seconds = machine::UnitsToSeconds(pc.now());
  return outline;
}

// Binds a fresh machine to the watched run for as long as it runs.
class WatchBinding {
 public:
  WatchBinding(WatchSession* watch, machine::Machine& pc, AudioOutput& audio) : watch_(watch) {
    if (watch_) watch_->BeginRun(pc, audio);
  }
  ~WatchBinding() {
    if (watch_) watch_->EndRun();
  }
  WatchBinding(const WatchBinding&) = delete;
  WatchBinding& operator=(const WatchBinding&) = delete;

 private:
  WatchSession* watch_;
};

// One machine from the program's start to its end, or to a seek, which
// unwinds it with a SeekRequest.
int RunOnce(const Options& options, const RunContext& run) {
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  ConfigureMachine(pc, options, run.clock);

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

  StopRequestWatch stop_watch;

  FrameFanout frames;
  frames.Add(run.watcher);
  std::unique_ptr<FrameCapture> capture;
  if (options.frames_dir || !options.screenshots.empty()) {
    std::vector<Screenshot> shots;
    for (const ScreenshotRequest& s : options.screenshots) shots.push_back({s.at_seconds, s.file});
    capture = std::make_unique<FrameCapture>(options.frames_dir, std::move(shots));
    frames.Add(capture.get());
  }
  frames.Add(run.watch);
  if (!run.watch) ArmHeadlessPacing(pc);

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
  const WatchBinding watching(run.watch, pc, audio);
  if (run.sound) audio.AttachDevice(run.sound);

  // A watched run shows its progress in the window's title.
  const bool show_progress = !options.quiet && !run.watch;
  ProgressBar progress = options.play
                             ? ProgressBar(pc,
                                           [&pc](double show, double host, bool) {
                                             return PlayStatusLine(pc.markers(), show, host);
                                           },
                                           show_progress)
                             : ProgressBar(pc, ExpectedShowSeconds(DosWords(options), options.until_seconds), show_progress);
  void (*program)() = run.program ? run.program : options.play ? &PlayModuleEntry : &ProgramEntry;
  const machine::ProgramTerminated end = machine::RunProgram(pc, program);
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
    facts.host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start_wall).count();
    facts.exit_code = exit_code;
    facts.machine = options.machine;
    facts.timer_probe = timer_probe.get();
    if (audio.has_device()) facts.audio_underruns = audio.underruns();
    if (run.watch) facts.window = run.watch->Report();
    if (!WriteReport(*options.report, BuildReport(pc, facts))) {
      std::fprintf(stderr, "beatflash: cannot write --report file '%s'\n", options.report->c_str());
      return 2;
    }
  }
  return exit_code;
}

}  // namespace

int RunShow(const Options& options, void (*program)(), machine::FrameSink* watcher,
            const WatchDevices* watch_devices) {
  RunContext run;
  run.program = program;
  run.watcher = watcher;
  run.clock = options.clock.value_or(HostLocalTime());
  run.start_wall = std::chrono::steady_clock::now();
  WatchDevices devices;
#ifdef BEATFLASH_WINDOW
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudio> sound;
#endif
  if (watch_devices) {
    devices = *watch_devices;
  } else if (!options.headless && !options.play && DisplayAvailable()) {
#ifdef BEATFLASH_WINDOW
    std::string error;
    window = SdlWindow::Open({options.scale, options.fullscreen}, &error);
    if (!window) {
      std::fprintf(stderr, "beatflash: %s\n", error.c_str());
      return 2;
    }
    sound = SdlAudio::Open(&error);
    if (!sound) std::fprintf(stderr, "beatflash: no sound: cannot open the audio device (%s)\n", error.c_str());
    devices = {window.get(), sound.get(), &SystemWallClock()};
#endif
  }
  if (!devices.viewer) {
    if (options.start_seconds) {
      std::fprintf(stderr, "beatflash: --start is for watching in a window; a headless run starts at 0\n");
      return 2;
    }
#ifdef BEATFLASH_WINDOW
    // The module player plays to the sound device, display or not.
    if (options.play && !options.headless && !watch_devices) {
      std::string error;
      sound = SdlAudio::Open(&error);
      if (!sound) std::fprintf(stderr, "beatflash: no sound: cannot open the audio device (%s)\n", error.c_str());
      run.sound = sound.get();
    }
#endif
    return RunOnce(options, run);
  }
  WatchSession session(devices, SurveyShow(options, run), options.start_seconds.value_or(0));
  run.watch = &session;
  for (;;) {
    try {
      return RunOnce(options, run);
    } catch (const SeekRequest&) {
      // The session knows where to: the next run replays to there.
    }
  }
}

}  // namespace host
