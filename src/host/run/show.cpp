#include "host/run/show.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

#include "frame/main_block.h"
#include "frame/play_module.h"
#include "host/audio/audio_output.h"
#include "host/cli/cp437.h"
#include "host/run/embedded_song.h"
#include "host/run/frame_fanout.h"
#include "host/run/listener_fanout.h"
#include "host/cli/problem.h"
#include "host/record/clip_writer.h"
#include "host/run/progress.h"
#include "host/run/run_outputs.h"
#include "host/run/run_stop.h"
#include "host/run/stop_request.h"
#include "player/watch_session.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_window.h"
#endif
#include "machine/machine.h"

namespace host {
namespace {

// The exit code of a window that cannot be opened: the person asked for one.
constexpr int kNoWindow = 2;

// A window is the default where there is a display to show it on.
bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// What the program tells the person running it, outside the emulated screen.
void PrintDiagnostic(void* /*context*/, std::string_view line) { PrintMessage(line); }
void IgnoreDiagnostic(void* /*context*/, std::string_view /*line*/) {}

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
  for (const ScanCodeAt& k : options.scan_codes) pc.keyboard().QueueScanCode(k.at_units, k.byte);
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

  RunOutputs outputs(options);
  if (Problem p = outputs.OpenFiles(pc)) {
    PrintMessage(*p);
    return RunOutputs::kCannotWrite;
  }
  std::unique_ptr<TimerProbe> timer_probe;
  if (options.report) timer_probe = std::make_unique<TimerProbe>(pc);
  ListenerFanOut listeners;
  if (outputs.trace()) listeners.Add(outputs.trace());
  if (timer_probe) listeners.Add(timer_probe.get());
  if (outputs.trace() || timer_probe) pc.SetListener(&listeners);

  StopRequestWatch stop_watch;

  FrameFanout frames;
  frames.Add(run.watcher);
  frames.Add(outputs.capture());
  frames.Add(run.watch);
  machine::EventHook headless_pacing;
  if (!run.watch) headless_pacing = ArmHeadlessPacing(pc);

  AudioOutput audio(pc, options.line_gain_db);
  if (Problem p = outputs.StartRecordings(audio)) {
    PrintMessage(*p);
    return RunOutputs::kCannotWrite;
  }
  frames.Add(outputs.recorder());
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
                             : ProgressBar(pc, ExpectedShowSeconds(DosWords(options), options.until_seconds),
                                           show_progress);
  void (*program)() = run.program ? run.program : options.play ? &PlayModuleEntry : &ProgramEntry;
  machine::ProgramTerminated end;
  try {
    end = machine::RunProgram(pc, program);
  } catch (const std::exception& e) {
    // A failure of the host's own (out of memory, say): the outputs are
    // still finished with what the run made.
    PrintMessage(std::string("the run stopped: ") + e.what());
    end.exit_code = RunOutputs::kNotCompleted;
  }
  progress.Finish();
  pc.SetListener(nullptr);
  pc.vga().SetFrameSink(nullptr);

  RunFacts facts;
  facts.show_seconds = machine::UnitsToSeconds(pc.now());
  facts.host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start_wall).count();
  facts.machine = options.machine;
  facts.timer_probe = timer_probe.get();
  if (audio.has_device()) facts.audio_underruns = audio.underruns();
  if (run.watch) facts.window = run.watch->Report();
  return outputs.Finish(pc, audio, end, facts);
}

}  // namespace

int RunShow(const Options& given, void (*program)(), machine::FrameSink* watcher,
            const WatchDevices* watch_devices) {
  RunContext run;
  run.program = program;
  run.watcher = watcher;
  run.clock = given.clock.value_or(HostLocalTime());
  // The replays a recording or a clip starts in other processes take the same start clock.
  Options options = given;
  options.clock = run.clock;
  run.start_wall = std::chrono::steady_clock::now();
  WatchDevices devices;
  // Clips from the window (R) are written until the last one is done,
  // after the window has closed.
  std::unique_ptr<ClipWriter> clips;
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
      PrintMessage(error);
      return kNoWindow;
    }
    sound = SdlAudio::Open(&error);
    if (!sound) PrintMessage("no sound: cannot open the audio device (" + error + ")");
    clips = std::make_unique<ClipWriter>(options, ClipWriter::DefaultFolder());
    devices = {window.get(), sound.get(), &SystemWallClock(), clips.get()};
#endif
  }
  if (!devices.viewer) {
    if (options.start_seconds) {
      PrintMessage("--start is for watching in a window; a headless run starts at 0");
      return kNoWindow;
    }
#ifdef BEATFLASH_WINDOW
    // The module player plays to the sound device, display or not.
    if (options.play && !options.headless && !watch_devices) {
      std::string error;
      sound = SdlAudio::Open(&error);
      if (!sound) PrintMessage("no sound: cannot open the audio device (" + error + ")");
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
