#include "web/page_show.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include "frame/main_block.h"
#include "host/cli/cp437.h"
#include "host/audio/line_gain.h"
#include "host/cli/problem.h"
#include "player/replay.h"
#include "host/run/run_stop.h"
#include "player/show_outline.h"
#include "player/window_title.h"
#include "machine/machine.h"
#include "web/embedded_files.h"
#include "web/page_bridge.h"
#include "web/sound_resampler.h"

namespace web {
namespace {

// Sound queued ahead of the audio device: room for a late frame.
constexpr double kLeadSeconds = 0.05;
// Further behind than this (a hidden tab, a busy machine): start afresh
// rather than race to catch up.
constexpr double kMaxLagSeconds = 0.25;
// While it seeks, the show hands control back this often.
constexpr double kSeekYieldMilliseconds = 30;
constexpr char kDosDir[] = "/dos";
constexpr int kStatePlaying = 0, kStatePaused = 1, kStateSeeking = 2;

struct Request {
  Control control;
  double value;
};

struct LiveKey {
  double at_seconds;
  uint8_t make_code;
};

// What outlives one machine: controls not yet taken, the keys the user
// pressed (a replay presses them again), the part starts seen so far.
struct PageState {
  std::deque<Request> requests;
  std::vector<LiveKey> keys;
  std::set<machine::Time> part_starts;
  bool paused = false;
};
PageState g_page;

void PrintDiagnostic(void* /*context*/, std::string_view line) { host::PrintMessage(line); }

// 0x00RRGGBB to the canvas's RGBA bytes.
void ToRgba(const machine::Frame& frame, std::vector<uint8_t>& rgba) {
  rgba.resize(frame.pixels.size() * 4);
  uint8_t* out = rgba.data();
  for (uint32_t p : frame.pixels) {
    *out++ = static_cast<uint8_t>(p >> 16);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p);
    *out++ = 0xFF;
  }
}

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  bool empty() const { return rgba.empty(); }
  void Take(const machine::Frame& frame) {
    ToRgba(frame, rgba);
    width = frame.width;
    height = frame.height;
  }
  void Present(double due_clock = -1) const {
    if (!empty()) PagePresent(rgba.data(), width, height, due_clock);
  }
};

class ShowRun final : public machine::FrameSink {
 public:
  ShowRun(const PageSettings& settings, const machine::MachineProfile& profile, double start_seconds)
      : settings_(settings), pc_(profile), resampler_(settings.audio_rate) {
    if (start_seconds > 0 || g_page.paused) seek_to_ = machine::SecondsToUnits(std::max(0.0, start_seconds));
    // Keys pressed before the start are pressed again; later ones are gone.
    std::erase_if(g_page.keys, [&](const LiveKey& k) { return k.at_seconds >= start_seconds; });
    for (const LiveKey& k : g_page.keys) host::PressKey(pc_, k.at_seconds, k.make_code);
  }

  int Run() {
    pc_.dos().SetDirectory(kDosDir);
    pc_.dos().SetClock(settings_.clock_hour, settings_.clock_minute, settings_.clock_second);
    std::vector<std::string> words;
    for (const std::string& w : settings_.words) words.push_back(host::ToCodePage437(w));
    pc_.runtime().SetCommandLine(words);
    pc_.runtime().SetDiagnosticSink(&PrintDiagnostic, nullptr);
    const machine::EventHook pacing = pc_.scheduler().Hook(machine::EventId::kHostPace, &ShowRun::OnPace, this);
    pc_.vga().SetFrameSink(this);
    if (pc_.gf1()) pc_.gf1()->SetCapture(!seeking());
    PageSetState(seeking() ? kStateSeeking : kStatePlaying, SeekSeconds());
    Rebase();
    const machine::ProgramTerminated end = machine::RunProgram(pc_, &ProgramEntry);
    TakeSound();
    pc_.vga().SetFrameSink(nullptr);
    if (end.runtime_error != 0) std::fprintf(stderr, "beatflash: run-time error %d\n", end.runtime_error);
    return end.exit_code;
  }

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override {
    if (!seek_to_) return !seek_to_next_part_;
    // The frame on screen at the seek time is composed, and the ones just
    // before it in case the timing shifts.
    return frame_start + 3 * frame_period >= *seek_to_;
  }

  void OnFrame(const machine::Frame& frame) override {
    pc_.scheduler().Schedule(machine::EventId::kHostPace, pc_.now());
    if (frame.pixels.empty()) return;
    if (!seek_to_) {
      if (!seek_to_next_part_) {
        // Its sound is heard when the clock reaches the frame's time: the
        // pacing keeps the sound queued ahead by as much as the machine is
        // ahead of the clock.
        shown_.Take(frame);
        shown_.Present(clock_base_ + machine::UnitsToSeconds(frame.time - std::min(frame.time, virtual_base_)));
      }
      return;
    }
    // The picture at the seek time is the last frame completed by then
    // (the first one if it comes earlier).
    if (frame.time <= *seek_to_ || shown_.empty()) shown_.Take(frame);
    if (frame.time <= *seek_to_) return;
    shown_.Present();
    held_.Take(frame);
    if (!g_page.paused) {
      held_.Present();
      held_ = {};
    }
    EndSeek();
  }

 private:
  static void OnPace(void* self, machine::Time /*due*/) { static_cast<ShowRun*>(self)->Pace(); }

  bool seeking() const { return seek_to_ || seek_to_next_part_; }
  double NowSeconds() const { return machine::UnitsToSeconds(pc_.now()); }
  double SeekSeconds() const { return seek_to_ ? machine::UnitsToSeconds(*seek_to_) : -1; }

  void Pace() {
    NotePartStarts();
    if (seek_to_next_part_ && pc_.markers().stretches().size() > parts_at_seek_) EndSeek();
    ApplyControls();
    if (seeking()) {
      if (PageClock() * 1000 - last_yield_ms_ > kSeekYieldMilliseconds) {
        PageWait(0);
        last_yield_ms_ = PageClock() * 1000;
        ApplyControls();
      }
      return;
    }
    TakeSound();
    UpdateTitle();
    if (g_page.paused) {
      PageSilence();
      PageSetState(kStatePaused);
      while (g_page.paused && !seeking()) {
        PageWait(-1);
        ApplyControls();
        UpdateTitle();  // the sound may have come or gone meanwhile
      }
      if (seeking()) return;
      held_.Present();
      held_ = {};
      PageSetState(kStatePlaying);
      Rebase();
    }
    const double virtual_elapsed = machine::UnitsToSeconds(pc_.now() - virtual_base_);
    const double ahead = virtual_elapsed - (PageClock() - clock_base_) - kLeadSeconds;
    if (ahead < -kMaxLagSeconds) Rebase();
    PageWait(std::max(0.0, ahead * 1000));
    ApplyControls();
  }

  void Rebase() {
    clock_base_ = PageClock();
    virtual_base_ = pc_.now();
  }

  void TakeSound() {
    machine::Gf1Card* card = pc_.gf1();
    if (!card) return;
    card->RenderToNow();
    card->output().Drain([this](int voices, const int16_t* dac, size_t frames) {
      line_gain_.Apply(dac, frames, line_out_);
      sound_.clear();
      resampler_.Process(machine::Gf1Card::OutputRate(voices), line_out_.data(), frames, sound_);
      PagePlay(sound_.data(), sound_.size() / 2);
    });
  }

  void UpdateTitle() {
    PageShowTime("beatflash " + host::WindowTitle(host::PositionAt(NowSeconds(), pc_.markers()), PageHasSound()), NowSeconds());
  }

  void NotePartStarts() {
    for (const machine::MarkedStretch& s : pc_.markers().stretches()) g_page.part_starts.insert(s.start);
  }

  void SeekForward(machine::Time to) {
    seek_to_ = to;
    StartSeek();
  }

  void StartSeek() {
    shown_ = {};
    PageSilence();
    PageSetState(kStateSeeking, SeekSeconds());
    if (pc_.gf1()) pc_.gf1()->SetCapture(false);
  }

  void EndSeek() {
    seek_to_.reset();
    seek_to_next_part_ = false;
    if (pc_.gf1()) {
      pc_.gf1()->RenderToNow();  // what was mixed while seeking is not heard
      pc_.gf1()->SetCapture(true);
    }
    PageSetState(g_page.paused ? kStatePaused : kStatePlaying);
    Rebase();
  }

  void ApplyControls() {
    while (!g_page.requests.empty()) {
      const Request r = g_page.requests.front();
      g_page.requests.pop_front();
      Apply(r);
    }
  }

  void Apply(const Request& r) {
    // While it seeks, the show is where it is going: a key held down steps
    // from there.
    const machine::Time shown = seek_to_ ? *seek_to_ : pc_.now();
    const double shown_seconds = machine::UnitsToSeconds(shown);
    switch (r.control) {
      case Control::kPause:
        g_page.paused = !g_page.paused;
        break;
      case Control::kSeek:
        if (r.value < 0) throw host::SeekRequest{std::max(0.0, shown_seconds + r.value)};
        if (r.value > 0) SeekForward(shown + machine::SecondsToUnits(r.value));
        break;
      case Control::kNextPart: {
        const auto next = g_page.part_starts.upper_bound(shown);
        if (next != g_page.part_starts.end()) {
          SeekForward(*next);
        } else {
          seek_to_next_part_ = true;
          parts_at_seek_ = pc_.markers().stretches().size();
          StartSeek();
        }
        break;
      }
      case Control::kPreviousPart: {
        // The start of this part, or of the one before when it has just begun.
        const machine::Time just_begun = machine::SecondsToUnits(host::ShowOutline::kRestartPartAfter);
        const machine::Time rewind_limit = shown - std::min(shown, just_begun);
        const auto before = g_page.part_starts.upper_bound(rewind_limit);
        const bool first = before == g_page.part_starts.begin();
        throw host::SeekRequest{first ? 0.0 : machine::UnitsToSeconds(*std::prev(before))};
      }
      case Control::kKey: {
        const auto code = static_cast<uint8_t>(r.value);
        host::PressKey(pc_, NowSeconds(), code);
        g_page.keys.push_back({NowSeconds(), code});
        break;
      }
      case Control::kEnd:
        g_page.paused = false;
        seek_to_.reset();
        seek_to_next_part_ = false;
        host::StopShowAt(pc_, NowSeconds());
        break;
    }
  }

  const PageSettings& settings_;
  machine::Machine pc_;
  host::LineGain line_gain_{host::kDefaultLineGainDb};
  SoundResampler resampler_;
  std::vector<int16_t> line_out_;
  std::vector<float> sound_;
  Picture shown_;  // the picture on the canvas
  Picture held_;   // the next one, while the show waits paused at a seek time
  std::optional<machine::Time> seek_to_;
  bool seek_to_next_part_ = false;
  size_t parts_at_seek_ = 0;
  double last_yield_ms_ = 0;
  double clock_base_ = 0;
  machine::Time virtual_base_ = 0;
};

}  // namespace

void QueueControl(Control control, double value) { g_page.requests.push_back({control, value}); }

void PrepareShow() { WriteSong(kDosDir); }

int RunPageShow(const PageSettings& settings) {
  const std::optional<machine::MachineProfile> profile = machine::FindMachineProfile(settings.machine);
  if (!profile) {
    std::fprintf(stderr, "beatflash: no machine '%s' (386, 486 or pentium)\n", settings.machine.c_str());
    return 2;
  }
  WriteSong(kDosDir);
  g_page = {};
  g_page.paused = settings.paused;
  double start = settings.start_seconds;
  for (;;) {
    try {
      ShowRun run(settings, *profile, start);
      return run.Run();
    } catch (const host::SeekRequest& seek) {
      start = seek.seconds;
    } catch (const std::exception& e) {
      host::PrintMessage(e.what());
      return 1;
    }
  }
}

}  // namespace web
