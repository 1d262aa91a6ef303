#include "player/watch_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/run/run_stop.h"
#include "host/run/stop_request.h"

namespace host {
namespace {

constexpr double kPausePoll = 0.01;       // seconds between looks at the window while paused
constexpr double kMaxWallLag = 0.25;      // without sound: further behind starts afresh
constexpr double kPresentCostDecay = 0.98;  // per presented picture
constexpr double kDroppedCostDecay = 0.9;   // per dropped one, so presenting is tried again

class SteadyWallClock final : public WallClock {
 public:
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

}  // namespace

WallClock& SystemWallClock() {
  static SteadyWallClock clock;
  return clock;
}

WatchSession::WatchSession(WatchDevices devices, ShowOutline outline, double start_seconds)
    : devices_(devices), outline_(std::move(outline)), target_seconds_(std::max(0.0, start_seconds)) {
  if (target_seconds_ > 0) overlay_since_ = -1;  // announce where --start landed
}

WatchSession::~WatchSession() { EndRun(); }

double WatchSession::now_seconds() const { return pc_ ? machine::UnitsToSeconds(pc_->now()) : target_seconds_; }

void WatchSession::BeginRun(machine::Machine& pc, AudioOutput& audio) {
  pc_ = &pc;
  audio_ = &audio;
  held_count_ = 0;
  wall_started_ = false;
  closed_ = false;
  keys_.PressAgain(pc);
  replay_ = std::make_unique<ReplayToTarget>(pc, machine::SecondsToUnits(target_seconds_),
                                             [this](const machine::Frame* shown) { Arrive(shown); });
}

void WatchSession::EndRun() {
  if (!pc_) return;
  pace_event_.Release();
  replay_.reset();
  pc_ = nullptr;
  audio_ = nullptr;
}

bool WatchSession::WantsPicture(machine::Time frame_start, machine::Time frame_period) {
  return arrived() || (replay_ && replay_->WantsPicture(frame_start, frame_period));
}

void WatchSession::OnFrame(const machine::Frame& frame) {
  if (!arrived()) {
    if (replay_) replay_->OnFrame(frame);
    return;
  }
  if (frame.pixels.empty()) return;
  if (held_count_ == kHeldFrames) {  // the oldest was never due in time
    held_first_ = (held_first_ + 1) % kHeldFrames;
    --held_count_;
    ++dropped_;
  }
  machine::Frame& slot = Held(held_count_++);
  slot.width = frame.width;
  slot.height = frame.height;
  slot.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  slot.refresh_hz = frame.refresh_hz;
  slot.number = frame.number;
  slot.time = frame.time;
  pc_->scheduler().Schedule(machine::EventId::kHostPace, pc_->now());
}

void WatchSession::Arrive(const machine::Frame* shown) {
  pace_event_ = pc_->scheduler().Hook(machine::EventId::kHostPace, &WatchSession::OnPace, this);
  if (devices_.sound) {
    devices_.sound->SetVolume(volume_db_, muted_);
    devices_.sound->SetPaused(paused_);
    audio_->AttachDevice(devices_.sound, [this] { PresentDue(); });
  }
  if (overlay_since_ < 0 || seeks_ > 0) Say(PositionLine(Position()));
  if (shown) {
    UpdateOverlay();
    devices_.viewer->Show(*shown, now_seconds());
  }
  UpdateTitle();
}

void WatchSession::OnPace(void* self, machine::Time /*due*/) { static_cast<WatchSession*>(self)->AtFrame(); }

void WatchSession::AtFrame() {
  TakeStopRequest(*pc_);  // Ctrl+C in the terminal
  devices_.viewer->PollInput(*this);
  SayClipsDone();
  AfterInput();
  PresentDue();
  UpdateTitle();
  if (!devices_.sound) WaitForWallClock();
}

void WatchSession::AfterInput() {
  if (paused_) HoldWhilePaused();
  if (seek_to_) {
    const double to = *seek_to_;
    seek_to_.reset();
    Seek(to);
  }
}

void WatchSession::HoldWhilePaused() {
  if (devices_.sound) devices_.sound->SetPaused(true);
  UpdateTitle();
  const double since = devices_.clock->Seconds();
  while (paused_ && !closed_ && !seek_to_) {
    if (TakeStopRequest(*pc_)) paused_ = false;  // the program must see its Esc
    if (UpdateOverlay()) devices_.viewer->Refresh();
    devices_.clock->Sleep(kPausePoll);
    devices_.viewer->PollInput(*this);
  }
  paused_seconds_ += devices_.clock->Seconds() - since;
  if (devices_.sound) devices_.sound->SetPaused(paused_);
  wall_started_ = false;
}

void WatchSession::PresentDue() {
  if (held_count_ == 0 || paused_) return;
  // The show time the speakers are at; without sound playing, the machine's.
  double heard = now_seconds();
  SoundDevice* sound = devices_.sound;
  const bool playing = sound && sound->playing();
  if (playing) heard -= sound->QueuedSeconds() + sound->LatencySeconds();
  size_t due = 0;  // frames whose time has come
  while (due < held_count_ && machine::UnitsToSeconds(Held(due).time) <= heard) ++due;
  if (due == 0) return;
  const machine::Frame& frame = Held(due - 1);
  dropped_ += due - 1;  // overtaken by a newer one
  bool late = false;
  if (sound) {
    late = playing && sound->QueuedSeconds() < present_cost_ + kPresentMargin;
  } else if (wall_started_) {
    const double period = frame.refresh_hz > 0 ? 1.0 / frame.refresh_hz : 1.0 / 70;
    const double on_time = wall_base_ + machine::UnitsToSeconds(pc_->now() - virtual_base_);
    late = devices_.clock->Seconds() > on_time + period;
  }
  if (late) {
    ++dropped_;
    present_cost_ *= kDroppedCostDecay;
  } else {
    UpdateOverlay();
    const double before = devices_.clock->Seconds();
    devices_.viewer->Show(frame, machine::UnitsToSeconds(frame.time));
    const double took = devices_.clock->Seconds() - before;
    present_cost_ = std::max(took, present_cost_ * kPresentCostDecay);
    ++presented_;
  }
  if (sound) sound->SetQueueTarget(std::min(kMaxQueue, present_cost_ + kPresentMargin + kQueueHeadroom));
  held_first_ = (held_first_ + due) % kHeldFrames;
  held_count_ -= due;
}

void WatchSession::WaitForWallClock() {
  const double wall = devices_.clock->Seconds();
  const machine::Time now = pc_->now();
  if (!wall_started_) {
    wall_started_ = true;
    wall_base_ = wall;
    virtual_base_ = now;
    return;
  }
  const double due = wall_base_ + machine::UnitsToSeconds(now - virtual_base_);
  if (wall - due > kMaxWallLag) {
    wall_base_ = wall;
    virtual_base_ = now;
    return;
  }
  devices_.clock->Sleep(due - wall);
}

void WatchSession::OnControl(Control control) {
  if (!pc_ || !arrived()) return;
  // Presses that come together add up: Right five times is 50 s.
  const double now = seek_to_.value_or(now_seconds());
  switch (control) {
    case Control::kPause:
      paused_ = !paused_;
      Say(paused_ ? "paused" : PositionLine(Position()));
      break;
    case Control::kBack:
      seek_to_ = std::max(0.0, now - kSeekStep);
      break;
    case Control::kForward:
      seek_to_ = now + kSeekStep;
      break;
    case Control::kPreviousPart:
      seek_to_ = outline_.PreviousStart(now);
      break;
    case Control::kNextPart:
      if (const std::optional<double> next = outline_.NextStart(now)) seek_to_ = *next;
      break;
    case Control::kRestart:
      seek_to_ = 0.0;
      break;
    case Control::kVolumeUp:
    case Control::kVolumeDown:
      volume_db_ = std::clamp(volume_db_ + (control == Control::kVolumeUp ? kVolumeStep : -kVolumeStep), kMinVolume, 0.0);
      muted_ = false;
      if (devices_.sound) devices_.sound->SetVolume(volume_db_, muted_);
      Say("volume " + std::to_string(static_cast<int>(std::lround(volume_db_))) + " dB");
      break;
    case Control::kMute:
      muted_ = !muted_;
      if (devices_.sound) devices_.sound->SetVolume(volume_db_, muted_);
      Say(muted_ ? "muted" : "volume " + std::to_string(static_cast<int>(std::lround(volume_db_))) + " dB");
      break;
    case Control::kClip:
      MarkClip();
      break;
  }
}

// --- Clips -------------------------------------------------------------
void WatchSession::MarkClip() {
  if (!devices_.clips) {
    Say("no clips here");
    return;
  }
  // The clip is the stretch of show time between the presses; the picture
  // at each end is the one a screenshot of that moment gives.
  const machine::Time now = pc_->now();
  if (!clip_start_ || now <= *clip_start_) {
    clip_start_ = now;
    Say("clip from " + ClipTimeText(machine::UnitsToSeconds(now)) + ": R again to end it");
    return;
  }
  devices_.clips->Write(*clip_start_, now, keys_.entries());
  Say("writing the clip " + ClipTimeText(machine::UnitsToSeconds(*clip_start_)) + "-" +
      ClipTimeText(machine::UnitsToSeconds(now)) + "...");
  clip_start_.reset();
}

void WatchSession::SayClipsDone() {
  if (!devices_.clips) return;
  if (const std::string line = devices_.clips->TakeDone(); !line.empty()) Say(line);
}
// -----------------------------------------------------------------------

void WatchSession::OnProgramKey(uint8_t byte) {
  if (!pc_ || !arrived()) return;
  pc_->keyboard().QueueScanCode(pc_->now(), byte);
  keys_.Add(pc_->now(), byte);
}

void WatchSession::OnClose() {
  if (!pc_ || closed_) return;
  closed_ = true;
  paused_ = false;
  StopShowAt(*pc_, now_seconds());
}

void WatchSession::Seek(double seconds) {
  ++seeks_;
  target_seconds_ = std::max(0.0, seconds);
  keys_.DropFrom(machine::SecondsToUnits(target_seconds_));
  overlay_ = "seeking...";
  overlay_since_ = devices_.clock->Seconds();
  UpdateOverlay();
  devices_.viewer->Refresh();
  if (devices_.sound) devices_.sound->Flush();
  throw SeekRequest{target_seconds_};
}

void WatchSession::Say(const std::string& line) {
  overlay_ = line;
  overlay_since_ = devices_.clock->Seconds();
}

bool WatchSession::UpdateOverlay() {
  double opacity = 0;
  if (!overlay_.empty()) {
    const double age = devices_.clock->Seconds() - overlay_since_;
    opacity = age < kOverlayHold ? 1.0 : std::max(0.0, 1.0 - (age - kOverlayHold) / kOverlayFade);
    if (opacity == 0) overlay_.clear();
  }
  const std::string& text = opacity > 0 ? overlay_ : std::string();
  const bool changed = text != shown_overlay_ || std::abs(opacity - shown_opacity_) > 0.02;
  if (!changed) return false;
  shown_overlay_ = text;
  shown_opacity_ = opacity;
  devices_.viewer->SetOverlay(text, opacity);
  return true;
}

ShowPosition WatchSession::Position() const {
  ShowPosition at;
  at.seconds = now_seconds();
  if (pc_) at = PositionAt(at.seconds, pc_->markers());
  at.total = outline_.end_seconds;
  at.part_count = static_cast<int>(outline_.parts.size());
  return at;
}

void WatchSession::UpdateTitle() {
  std::string title = WindowTitle(Position(), devices_.sound != nullptr);
  if (paused_) title += " - paused";
  devices_.viewer->SetTitle(title);
}

nlohmann::json WatchSession::Report() const {
  return {{"frames_presented", presented_}, {"frames_dropped", dropped_}, {"paused_seconds", paused_seconds_},
          {"seeks", seeks_},  {"renderer", devices_.viewer->renderer()}, {"sound", devices_.sound != nullptr}};
}

}  // namespace host
