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
#include "host/record/clip_writer.h"
#include "host/record/song_for_replays.h"
#include "host/run/progress.h"
#include "host/run/raw_terminal.h"
#include "host/run/run_outputs.h"
#include "host/cli/range_text.h"
#include "host/run/song_file.h"
#include "host/run/state_file.h"
#include "host/run/system_clock.h"
#include "host/run/terminal_viewer.h"
#include "player/run_settings.h"
#include "player/run_stop.h"
#include "player/show_survey.h"
#include "host/run/stop_request.h"
#include "player/inside_view/beside_sink.h"
#include "player/watch_session.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_window.h"
#endif
#include "machine/machine.h"

namespace host {
namespace {

// The exit code of a window or sound device that cannot be opened: the
// person asked for one.
constexpr int kNoDevice = 2;
// The exit code of a song file that cannot be read whole: a mistake on the
// command line, found as the file is read.
constexpr int kCannotRead = 2;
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
  const SongFile* song = nullptr;         // read once, the same for every replay
};

// The settings of the run the options ask for, as the player core takes them.
player::RunSettings SettingsOf(const Options& options, const ClockTime& clock) {
  player::RunSettings s;
  s.start_seconds = options.start_seconds.value_or(0);
  s.words = options.words;
  s.machine = options.machine;
  s.clock = clock;
  s.look = options.look;
  return s;
}

// The DOS command line in code page 437.
std::vector<std::string> DosWords(const Options& options) {
  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(player::ToCodePage437(w));
  return words;
}

// The machine as the options ask for it, up to the program's start.
void ConfigureMachine(machine::Machine& pc, const Options& options, const RunContext& run) {
  pc.dos().SetDirectory(options.dos_dir);
  if (run.song && run.song->bytes) pc.dos().MapBytes(kSongDosName, *run.song->bytes);
  pc.dos().ProvideFile(kSongDosName, EmbeddedSong());
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  player::ConfigureRun(pc, SettingsOf(options, run.clock));
  for (const KeyPress& k : options.keys) player::PressKey(pc, k.at_seconds, k.make_code);
  for (const ScanCodeAt& k : options.scan_codes) pc.keyboard().QueueScanCode(k.at_units, k.byte);
  if (options.until_seconds) {
    player::StopShowAt(pc, *options.until_seconds);
  } else if (options.play) {
    // A song can take far longer than anyone listens (speed 127, tempo 1):
    // the player stops at the longest show time, as --until would.
    player::StopShowAt(pc, kLongestShowTime);
  }
}

// The line that says why a song stopped before its end, if the cap did it.
void SayWhenTheCapEndedTheSong(const Options& options, machine::Time end) {
  if (!options.play || options.until_seconds || machine::UnitsToSeconds(end) < kLongestShowTime) return;
  PrintMessage("the song plays longer than " + ShowTimeText(kLongestShowTime) + "; --play stopped it there");
}

// The program a run of these options runs: the show, the module player, or
// a test's own.
using ProgramEntryPoint = void (*)();
ProgramEntryPoint ProgramFor(const Options& options, const RunContext& run) {
  if (run.program) return run.program;
  return options.play ? &PlayModuleEntry : &ProgramEntry;
}

// The parts and the length of the show these options give: the same run
// headless, quietly.
player::ShowOutline SurveyShow(const Options& options, const RunContext& run) {
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  ConfigureMachine(pc, options, run);
  pc.runtime().SetDiagnosticSink(&IgnoreDiagnostic, nullptr);
  return player::SurveyShow(pc, ProgramFor(options, run));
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
  ConfigureMachine(pc, options, run);

  // Before any output is opened: opening a FIFO waits for its reader, and
  // a stop must end that wait too.
  StopRequestWatch stop_watch;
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
  // --record-view: the machine keeps what the inside view reads, and the
  // recording takes the show with the view beside it.
  std::unique_ptr<player::BesideSink> beside;
  if (options.record_view) {
    player::InsideTracker::PrepareMachine(pc);
    player::InsideTracker::ShowScopes(pc, true);
    if (outputs.recorder()) beside = std::make_unique<player::BesideSink>(pc, *outputs.recorder(), kSongDosName);
  }
  frames.Add(beside ? static_cast<machine::FrameSink*>(beside.get()) : outputs.recorder());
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
  void (*program)() = ProgramFor(options, run);
  machine::ProgramTerminated end;
  try {
    end = machine::RunProgram(pc, program);
    if (run.watch) run.watch->PresentTheRest();
  } catch (const std::exception& e) {
    // A failure of the host's own (out of memory, say): the outputs are
    // still finished with what the run made.
    PrintMessage(std::string("the run stopped: ") + e.what());
    end.exit_code = RunOutputs::kNotCompleted;
  }
  progress.Finish();
  SayWhenTheCapEndedTheSong(options, pc.now());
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

int RunShow(const Options& given, void (*program)(), machine::FrameSink* watcher,
            const player::WatchDevices* watch_devices) {
  RunContext run;
  run.program = program;
  run.watcher = watcher;
  run.clock = given.clock.value_or(HostLocalTime());
  // The replays a recording or a clip starts in other processes take the same start clock.
  Options options = given;
  options.clock = run.clock;
  run.start_wall = std::chrono::steady_clock::now();
  SongFile song;
  if (Problem p = ReadSongFile(options, &song)) {
    PrintMessage(*p);
    return kCannotRead;
  }
  run.song = &song;
  // The replays this run starts in other processes (a recording's
  // stretches, the window's clips) play the bytes read here, not the file
  // again. --play starts none.
  const SongForReplays replay_song(song.bytes);
  if (!options.play && replay_song.path()) options.music = *replay_song.path();
  player::WatchDevices devices;
  SignalStopCheck signal_stop;
  // Clips from the window (R) are written until the last one is done,
  // after the window has closed.
  std::unique_ptr<ClipWriter> clips;
  StateFile state_file;
  std::optional<RawTerminal> keys;
  std::optional<TerminalViewer> terminal;
#ifdef BEATFLASH_WINDOW
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudio> sound;
#endif
  if (watch_devices) {
    devices = *watch_devices;
  } else if (!options.headless && (!options.play || !options.wav) && DisplayAvailable()) {
    // The module player's window shows the inside view in place of the show.
#ifdef BEATFLASH_WINDOW
    std::string error;
    window = SdlWindow::Open({options.scale, options.fullscreen}, &error);
    if (!window) {
      PrintMessage(error);
      return kNoDevice;
    }
    sound = SdlAudio::Open(&error);
    if (!sound) PrintMessage("no sound: cannot open the audio device (" + error + ")");
    clips = std::make_unique<ClipWriter>(options, ClipWriter::DefaultFolder());
    devices = {window.get(), sound.get(), &SystemWallClock(), &signal_stop, clips.get(), &state_file};
#endif
  } else if (options.play && !options.headless && !WritesTheRun(options)) {
#ifdef BEATFLASH_WINDOW
    // Without a display, the module player heard in real time takes its
    // keys from the terminal.
    std::string error;
    sound = SdlAudio::Open(&error);
    if (!sound) {
      PrintMessage("--play: no sound device can be opened (" + error + "); give --wav FILE to write the song to a file");
      return kNoDevice;
    }
    keys.emplace();
    terminal.emplace(*keys, !options.quiet && isatty(STDERR_FILENO));
    devices = {&*terminal, sound.get(), &SystemWallClock(), &signal_stop};
#endif
  }
  if (!devices.viewer) {
    if (options.start_seconds) {
      PrintMessage(options.play ? "--start is for watching the show in a window; --play plays a song from its start"
                                : "--start is for watching in a window; a headless run starts at 0");
      return kNoDevice;
    }
    // The module player written to a file; with no sound device to play
    // to, it has nothing to do.
    if (options.play && !options.headless && !watch_devices) {
#ifdef BEATFLASH_WINDOW
      std::string error;
      sound = SdlAudio::Open(&error);
      run.sound = sound.get();
#else
      const std::string error = "this build has no sound output";
#endif
      if (!run.sound) {
        PrintMessage("--play: no sound device can be opened (" + error + "); give --wav FILE to write the song to a file");
        return kNoDevice;
      }
    }
    return RunOnce(options, run);
  }
  // A seek forward runs the same machine on, which costs the distance
  // rather than the whole way from the start. A long replay looks at the
  // window now and then, so Esc and the close button end it and a new seek
  // takes over.
  player::WatchOptions watch_options;
  watch_options.view_only = options.play.has_value() && !terminal;
  watch_options.run_on_forward = !WritesTheRun(options);
  watch_options.hand_back_every = kLookWhileSeeking;
  player::WatchSession session(devices, SurveyShow(options, run),
                               {options.start_seconds.value_or(0), false, options.look, options.fullscreen},
                               watch_options);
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
