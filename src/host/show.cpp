/*
 * Performs one run from options to exit code. RunShow sets up the machine's files, clock and
 * command line, attaches whatever listens to it or takes its frames, schedules scripted keys and
 * stops, and then runs the program to its end. Afterwards it detaches the observers and gives the
 * outputs the run's facts to finish with. Setup that cannot write its outputs returns early,
 * before the program starts.
 */
#include "host/show.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

#include "frame/main_block.h"
#include "frame/play_module.h"
#include "host/audio_output.h"
#include "host/cp437.h"
#include "host/embedded_song.h"
#include "host/frame_fanout.h"
#include "host/listener_fanout.h"
#include "host/problem.h"
#include "host/progress.h"
#include "host/run_outputs.h"
#include "host/run_stop.h"
#include "host/stop_request.h"
#ifdef BEATFLASH_WINDOW
#include "host/sdl_window.h"
#endif
#include "machine/machine.h"

namespace host {
namespace {

#ifdef BEATFLASH_WINDOW
// A window is the default where there is a display to show it on.
bool DisplayAvailable() {
  // A variable that is set but empty counts as no display.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}
#endif

// What the program tells the person running it, outside the emulated screen.
void PrintDiagnostic(void* /*context*/, std::string_view line) { PrintMessage(line); }

ClockTime HostLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

int RunShow(const Options& options, void (*program)(), machine::FrameSink* watcher) {
  // Taken before the machine is built, so host_seconds covers the setup as well as the run.
  const auto start_wall = std::chrono::steady_clock::now();
  // The lookup's result is dereferenced at once, so options.machine must already name a known
  // profile.
  machine::Machine pc(*machine::FindMachineProfile(options.machine), options.gus_base);
  pc.dos().SetDirectory(options.dos_dir);
  if (options.music) pc.dos().MapFile("musiikki.s3m", *options.music);
  pc.dos().ProvideFile("musiikki.s3m", EmbeddedSong());
  pc.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
  const ClockTime clock = options.clock.value_or(HostLocalTime());
  pc.dos().SetClock(clock.hour, clock.minute, clock.second);

  std::vector<std::string> words;
  for (const std::string& w : options.words) words.push_back(ToCodePage437(w));
  pc.runtime().SetCommandLine(words);

  RunOutputs outputs(options);
  if (Problem p = outputs.OpenFiles(pc)) {
    PrintMessage(*p);
    return RunOutputs::kCannotWrite;
  }
  std::unique_ptr<TimerProbe> timer_probe;
  // Must outlive the run: facts hands its address to Finish.
  if (options.report) timer_probe = std::make_unique<TimerProbe>(pc);
  ListenerFanOut listeners;
  if (outputs.trace()) listeners.Add(outputs.trace());
  if (timer_probe) listeners.Add(timer_probe.get());
  if (outputs.trace() || timer_probe) pc.SetListener(&listeners);

  for (const KeyPress& k : options.keys) PressKey(pc, k.at_seconds, k.make_code);
  if (options.until_seconds) StopShowAt(pc, *options.until_seconds);
  // Catches SIGINT and SIGTERM until RunShow returns, then restores the previous handlers.
  StopRequestWatch stop_watch;

  FrameFanout frames;
  frames.Add(watcher);
  frames.Add(outputs.capture());
#ifdef BEATFLASH_WINDOW
  std::unique_ptr<SdlWindow> window;
  if (!options.headless && !options.play && DisplayAvailable()) {
    std::string error;
    window = SdlWindow::Open(pc, {options.scale, options.fullscreen}, &error);
    // A window that fails to open does not end the run, which goes on without one.
    if (!window) PrintMessage(error + "; running without a window");
    frames.Add(window.get());
  }
  const bool windowed = window != nullptr;
#else
  const bool windowed = false;
#endif
  // The window polls for stop requests itself; without one, this machine event does so every 10 ms
  // of machine time.
  if (!windowed) ArmHeadlessPacing(pc);

  AudioOutput audio(pc, options.line_gain_db);
  if (Problem p = outputs.StartRecordings(audio)) {
    PrintMessage(*p);
    return RunOutputs::kCannotWrite;
  }
  frames.Add(outputs.recorder());
  // Installed only after the recorder has joined, and not at all when nobody takes frames.
  if (!frames.empty()) pc.vga().SetFrameSink(&frames);
  if (!options.headless) audio.OpenDevice();
#ifdef BEATFLASH_WINDOW
  // Sound and picture need one clock: an open device takes over from the wall clock.
  if (window && audio.has_device()) window->LetAudioPace();
#endif

  ProgressBar progress = options.play
                             ? ProgressBar(pc,
                                           [&pc](double show, double host, bool) {
                                             return PlayStatusLine(pc.markers(), show, host);
                                           },
                                           !options.quiet)
                             : ProgressBar(pc, ExpectedShowSeconds(words, options.until_seconds), !options.quiet);
  if (!program) program = options.play ? &PlayModuleEntry : &ProgramEntry;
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
  // Both pointers lead to locals that are destroyed before pc, which was declared first, so they
  // must not stay attached.
  pc.SetListener(nullptr);
  pc.vga().SetFrameSink(nullptr);

  RunFacts facts;
  facts.show_seconds = machine::UnitsToSeconds(pc.now());
  facts.host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_wall).count();
  facts.machine = options.machine;
  facts.timer_probe = timer_probe.get();
  // Without a device the field keeps its initial value, as there was nothing to count.
  if (audio.has_device()) facts.audio_underruns = audio.underruns();
  return outputs.Finish(pc, audio, end, facts);
}

}  // namespace host
