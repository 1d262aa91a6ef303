#include "host/run/show.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>

#include <unistd.h>

#include "frame/main_block.h"
#include "frame/play_module.h"
#include "host/audio/audio_output.h"
#include "player/cp437.h"
#include "host/run/embedded_song.h"
#include "host/run/frame_fanout.h"
#include "host/run/listener_fanout.h"
#include "host/cli/problem.h"
#include "host/run/progress.h"
#include "host/run/raw_terminal.h"
#include "host/run/run_outputs.h"
#include "host/run/state_file.h"
#include "host/run/system_clock.h"
#include "host/run/terminal_viewer.h"
#include "player/run_settings.h"
#include "player/run_stop.h"
#include "player/show_survey.h"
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
constexpr double kLookWhileSeeking = 0.05;  // wall seconds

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
  player::WatchSession* watch = nullptr;  // null for a headless run
  player::SoundDevice* sound = nullptr;   // a run heard without a window (the module player)
};

// The settings of the run the options ask for, as the player core takes them.
player::RunSettings SettingsOf(const Options& options, const ClockTime& clock) {
  player::RunSettings s;
  s.start_seconds = options.start_seconds.value_or(0);
  s.words = options.words;
  s.machine = options.machine;
  s.clock = clock;
  return s;
}

// The DOS command line in code page 437.
std::vector<std::string> DosWords(const Options& options) {
  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(player::ToCodePage437(w));
  return words;
}

// The machine as the options ask for it, up to the program's start.
void ConfigureMachine(machine::Machine& pc, const Options& options, const ClockTime& clock) {
  pc.dos().SetDirectory(options.dos_dir);
  if (options.music) pc.dos().MapFile("musiikki.s3m", *options.music);
  pc.dos().ProvideFile("musiikki.s3m", EmbeddedSong());
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  player::ConfigureRun(pc, SettingsOf(options, clock));
  for (const KeyPress& k : options.keys) player::PressKey(pc, k.at_seconds, k.make_code);
  if (options.until_seconds) player::StopShowAt(pc, *options.until_seconds);
}

// The program a run of these options runs: the show, or the module player.
void (*ProgramOf(const Options& options, const RunContext& run))() {
  if (run.program) return run.program;
  return options.play ? &PlayModuleEntry : &ProgramEntry;
}

// The parts and the length of the show these options give: the same run
// headless, quietly.
player::ShowOutline SurveyShow(const Options& options, const RunContext& run) {
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  ConfigureMachine(pc, options, run.clock);
  pc.runtime().SetDiagnosticSink(&IgnoreDiagnostic, nullptr);
  return player::SurveyShow(pc, ProgramOf(options, run));
}

nlohmann::json WindowReport(const player::WatchFigures& f) {
  return {{"frames_presented", f.frames_presented},
          {"frames_dropped", f.frames_dropped},
          {"paused_seconds", f.paused_seconds},
          {"seeks", f.seeks},
          {"seek_seconds", f.seek_seconds},
          {"underruns_at_seeks", f.underruns_at_seeks},
          {"underruns_otherwise", f.underruns_otherwise},
          {"renderer", f.renderer},
          {"sound", f.sound}};
}

// True when the run writes what happens in it (pictures, sound, the
// program's output, port traffic): a seek then replays, so that each
// stretch is written as a run from the start writes it.
bool WritesTheRun(const Options& o) {
  return o.frames_dir || !o.screenshots.empty() || o.dos_stdout || o.trace || o.wav || o.record;
}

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
  const player::RunBinding watching(run.watch, pc, audio.card_sound());
  if (run.sound) audio.card_sound().AttachDevice(run.sound);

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
  void (*program)() = ProgramOf(options, run);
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
  if (run.watch) facts.window = WindowReport(run.watch->Figures());
  return outputs.Finish(pc, audio, end, facts);
}

}  // namespace

int RunShow(const Options& options, void (*program)(), machine::FrameSink* watcher,
            const player::WatchDevices* watch_devices) {
  RunContext run;
  run.program = program;
  run.watcher = watcher;
  run.clock = options.clock.value_or(HostLocalTime());
  run.start_wall = std::chrono::steady_clock::now();
  player::WatchDevices devices;
  SignalStopCheck signal_stop;
  StateFile state_file;
  std::optional<RawTerminal> keys;
  std::optional<TerminalViewer> terminal;
#ifdef BEATFLASH_WINDOW
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudio> sound;
#endif
  if (watch_devices) {
    devices = *watch_devices;
  } else if (options.play && !options.headless && !WritesTheRun(options)) {
#ifdef BEATFLASH_WINDOW
    // The module player heard in real time takes its keys from the terminal.
    std::string error;
    sound = SdlAudio::Open(&error);
    if (!sound) {
      PrintMessage("no sound: cannot open the audio device (" + error + ")");
      return RunOnce(options, run);
    }
    {
      keys.emplace();
      terminal.emplace(*keys, !options.quiet && isatty(STDERR_FILENO));
      devices = {&*terminal, sound.get(), &SystemWallClock(), &signal_stop, nullptr};
    }
#endif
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
    devices = {window.get(), sound.get(), &SystemWallClock(), &signal_stop, &state_file};
#endif
  }
  if (!devices.viewer) {
    if (options.start_seconds) {
      PrintMessage("--start is for watching in a window; a headless run starts at 0");
      return kNoWindow;
    }
#ifdef BEATFLASH_WINDOW
    // The module player written to a file, or heard while it is written.
    if (options.play && !options.headless && !watch_devices) {
      std::string error;
      sound = SdlAudio::Open(&error);
      if (!sound) PrintMessage("no sound: cannot open the audio device (" + error + ")");
      run.sound = sound.get();
    }
#endif
    return RunOnce(options, run);
  }
  // A seek forward runs the same machine on, which costs the distance
  // rather than the whole way from the start. A long replay looks at the
  // window now and then, so Esc and the close button end it and a new seek
  // takes over.
  player::WatchOptions watch_options;
  watch_options.run_on_forward = !WritesTheRun(options);
  watch_options.hand_back_every = kLookWhileSeeking;
  player::WatchSession session(devices, SurveyShow(options, run),
                               {options.start_seconds.value_or(0), false, options.fullscreen}, watch_options);
  run.watch = &session;
  for (;;) {
    try {
      return RunOnce(options, run);
    } catch (const player::SeekRequest&) {
      // The session knows where to: the next run replays to there.
    }
  }
}

}  // namespace host
