#include "player/watch_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machine/keyboard.h"
#include "player/moment_link.h"
#include "player/run_settings.h"
#include "player/run_stop.h"

namespace player {
namespace {

constexpr double kPausePoll = 0.01;       // seconds between looks at the face while paused
constexpr double kMaxWallLag = 0.25;      // without sound: further behind starts afresh
constexpr double kPresentCostDecay = 0.98;  // per presented picture
constexpr double kDroppedCostDecay = 0.9;   // per dropped one, so presenting is tried again
constexpr double kDragStep = 0.05;          // show seconds a drag moves before it seeks again
constexpr double kMeasuredReplay = 1.0;     // show seconds a replay runs before its cost counts
constexpr machine::Time kLookEvery = machine::MillisecondsToUnits(10);  // a face without pictures

std::vector<std::string> PartNames(const ShowOutline& outline) {
  std::vector<std::string> names;
  for (const ShowOutline::Part& p : outline.parts) names.push_back(p.name);
  return names;
}

}  // namespace

WatchSession::WatchSession(WatchDevices devices, ShowOutline outline, WatchStart start, WatchOptions options)
    : devices_(devices),
      outline_(std::move(outline)),
      chapters_(ChaptersOf(outline_)),
      options_(options),
      target_seconds_(std::max(0.0, start.seconds)),
      paused_(start.paused),
      look_(start.look),
      full_screen_(start.full_screen),
      full_screen_wanted_(start.full_screen),
      inside_(kSongDosName, PartNames(outline_), options.view_only, kFirstHeldFrames) {
  if (target_seconds_ > 0) overlay_since_ = -1;  // announce where the start landed
  devices_.viewer->SetLook(look_);
  if (devices_.settings) {
    const ListenSettings kept = ParseListenSettings(devices_.settings->Load());
    volume_db_ = kept.volume_db;
    muted_ = kept.muted;
  }
}

WatchSession::~WatchSession() { EndRun(); }

double WatchSession::now_seconds() const { return pc_ ? machine::UnitsToSeconds(pc_->now()) : target_seconds_; }

void WatchSession::BeginRun(machine::Machine& pc, CardSound& sound) {
  pc_ = &pc;
  sound_ = &sound;
  closed_ = false;
  keys_.PressAgain(pc);
  inside_.BeginRun(pc);
  Announce(WatchState::kSeeking);
  handed_back_at_ = devices_.clock->Seconds();
  if (figures_.seeks == 0) replay_began_ = handed_back_at_;  // a seek's replay began at the seek
  StartReplay(machine::SecondsToUnits(target_seconds_));
}

void WatchSession::StartReplay(machine::Time target) {
  held_count_ = 0;
  replay_from_ = now_seconds();
  replay_ = std::make_unique<ReplayToTarget>(
      *pc_, target, [this] { return CheckWhileSeeking(); }, [this](const machine::Frame* shown) { Arrive(shown); });
}

void WatchSession::EndRun() {
  if (!pc_) return;
  pace_event_.Release();
  replay_.reset();
  inside_.EndRun();
  pc_ = nullptr;
  sound_ = nullptr;
}

void WatchSession::PresentTheRest() {
  if (!pc_ || !arrived() || held_count_ == 0) return;
  if (sound_) sound_->TakeNow();  // the last sound to the device first
  SoundDevice* sound = devices_.sound;
  // From here the sound only drains: what is still to be heard is heard
  // by the wall clock, and each frame is due as its moment is.
  const bool playing = sound && sound->playing() && !paused_;
  const double still_to_hear = playing ? sound->QueuedSeconds() + sound->LatencySeconds() : 0;
  if (sound) sound->EndOfSound();
  const double end = now_seconds();
  const double began = devices_.clock->Seconds();
  while (held_count_ > 0 && !closed_) {
    const double heard = end - still_to_hear + (devices_.clock->Seconds() - began);
    if (const size_t due = DueBy(heard)) {
      figures_.frames_dropped += due - 1;  // overtaken by a newer one
      Present(due - 1);
      Release(due);
      continue;
    }
    // (At least a millisecond: a wait shorter than the clock's resolution
    // would never bring the frame's moment.)
    devices_.clock->Sleep(std::max(0.001, machine::UnitsToSeconds(Held(0).time) - heard));
    devices_.viewer->PollInput(*this);
  }
}

bool WatchSession::WantsPicture(machine::Time frame_start, machine::Time frame_period) {
  if (!devices_.viewer->ShowsPictures()) return false;
  return arrived() || (replay_ && replay_->WantsPicture(frame_start, frame_period));
}

void WatchSession::OnFrame(const machine::Frame& frame) {
  if (!arrived()) {
    if (replay_) replay_->OnFrame(frame);
    return;
  }
  if (frame.pixels.empty()) return;
  MakeRoomToHold();
  machine::Frame& slot = Held(held_count_++);
  slot.width = frame.width;
  slot.height = frame.height;
  slot.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  slot.refresh_hz = frame.refresh_hz;
  slot.number = frame.number;
  slot.time = frame.time;
  inside_.Hold(HeldSlot(held_count_ - 1), frame);
  pc_->scheduler().Schedule(machine::EventId::kHostPace, pc_->now());
}

size_t WatchSession::DueBy(double heard) {
  size_t due = 0;
  while (due < held_count_ && machine::UnitsToSeconds(Held(due).time) <= heard) ++due;
  return due;
}

void WatchSession::Release(size_t count) {
  held_first_ = HeldSlot(count);
  held_count_ -= count;
}

void WatchSession::MakeRoomToHold() {
  if (held_count_ < held_.size()) return;
  if (held_.size() < kMostHeldFrames) {
    // Oldest first from slot 0, then the new slots after the newest.
    std::rotate(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(held_first_), held_.end());
    const size_t slots = std::min(kMostHeldFrames, 2 * held_.size());
    inside_.Reslot(held_first_, slots);
    held_first_ = 0;
    held_.resize(slots);
    return;
  }
  Release(1);  // the oldest was never due in time
  ++figures_.frames_dropped;
}

void WatchSession::Arrive(const machine::Frame* shown) {
  const double ran = now_seconds() - replay_from_;
  if (ran >= kMeasuredReplay) replay_cost_ = (devices_.clock->Seconds() - replay_began_) / ran;
  settled_at_ = devices_.clock->Seconds() + kSeekSettle;
  pace_event_ = pc_->scheduler().Hook(machine::EventId::kHostPace, &WatchSession::OnPace, this);
  if (!devices_.viewer->ShowsPictures())
    pc_->scheduler().Schedule(machine::EventId::kHostPace, pc_->now() + kLookEvery);
  wall_started_ = false;
  if (devices_.sound) {
    devices_.sound->SetVolume(volume_db_, muted_);
    devices_.sound->SetPaused(paused_);
    sound_->AttachDevice(devices_.sound, [this] { PresentDue(); });
  }
  if (overlay_since_ < 0 || figures_.seeks > 0) Say(PositionLine(Position()));
  shown_since_arrival_ = shown != nullptr;
  if (shown) {
    UpdateOverlay();
    UpdateBar();
    devices_.viewer->Show(*shown, now_seconds());
  }
  // A paused run says so once its picture is there (HoldWhilePaused).
  if (!paused_) Announce(WatchState::kPlaying);
  UpdateTitle();
}

bool WatchSession::CheckWhileSeeking() {
  if (devices_.stop && devices_.stop->TakeStop()) OnClose();
  if (closed_) return true;
  if (options_.hand_back_every <= 0) return false;
  if (devices_.clock->Seconds() - handed_back_at_ < options_.hand_back_every) return false;
  devices_.clock->Sleep(0);
  handed_back_at_ = devices_.clock->Seconds();
  devices_.viewer->PollInput(*this);
  if (closed_) return true;
  if (seek_to_) {
    const double to = *seek_to_;
    seek_to_.reset();
    Seek(to);  // goes on to a later target, or unwinds to a fresh run
  }
  return false;
}

void WatchSession::OnPace(void* self, machine::Time due) {
  auto* session = static_cast<WatchSession*>(self);
  // Without pictures there are no frames to pace by: the next look is due
  // anyway (a seek's replay takes the pacing point over).
  if (!session->devices_.viewer->ShowsPictures())
    session->pc_->scheduler().Schedule(machine::EventId::kHostPace, due + kLookEvery);
  session->AtFrame();
}

void WatchSession::AtFrame() {
  if (devices_.stop && devices_.stop->TakeStop()) OnClose();
  CountUnderruns();
  devices_.viewer->PollInput(*this);
  SayClipsDone();
  AfterInput();
  if (!arrived()) return;  // a seek forward runs on
  ChangeWindowWhenSafe();
  Announce(WatchState::kPlaying);  // also after a pause taken back before it began
  PresentDue();
  if (!devices_.viewer->ShowsPictures()) UpdateBar();  // no picture brings it along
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
  if (!shown_since_arrival_ && held_count_ > 0) {
    // Paused before any picture: the first one is held on screen.
    Present(held_count_ - 1);
    Release(held_count_);
  }
  Announce(WatchState::kPaused);
  seek_asked_at_.reset();
  UpdateTitle();
  const double since = devices_.clock->Seconds();
  while (paused_ && !closed_ && !seek_to_) {
    if (devices_.stop && devices_.stop->TakeStop()) OnClose();  // the program must see its Esc
    const bool line_changed = UpdateOverlay();
    if (UpdateBar() || line_changed) devices_.viewer->Refresh();
    UpdateTitle();  // a sound device that comes up while paused is named at once
    devices_.clock->Sleep(kPausePoll);
    devices_.viewer->PollInput(*this);
  }
  figures_.paused_seconds += devices_.clock->Seconds() - since;
  if (devices_.sound) devices_.sound->SetPaused(paused_);
  if (!paused_) Announce(WatchState::kPlaying);
  wall_started_ = false;
}

void WatchSession::PresentDue() {
  if (held_count_ == 0 || paused_) return;
  // The show time the speakers are at; without sound playing, the machine's.
  double heard = now_seconds();
  SoundDevice* sound = devices_.sound;
  const bool playing = sound && sound->playing();
  if (playing) heard -= sound->QueuedSeconds() + sound->LatencySeconds();
  const size_t due = DueBy(heard);  // frames whose time has come
  if (due == 0) return;
  const machine::Frame& frame = Held(due - 1);
  figures_.frames_dropped += due - 1;  // overtaken by a newer one
  bool late = false;
  if (sound) {
    late = playing && sound->QueuedSeconds() < present_cost_ + kPresentMargin;
  } else if (wall_started_) {
    const double period = frame.refresh_hz > 0 ? 1.0 / frame.refresh_hz : 1.0 / 70;
    const double on_time = wall_base_ + machine::UnitsToSeconds(pc_->now() - virtual_base_);
    late = devices_.clock->Seconds() > on_time + period;
  }
  if (late) {
    ++figures_.frames_dropped;
    present_cost_ *= kDroppedCostDecay;
  } else {
    Present(due - 1);
  }
  if (sound) sound->SetQueueTarget(std::min(kMaxQueue, present_cost_ + kPresentMargin + kQueueHeadroom));
  Release(due);
}

void WatchSession::Present(size_t i) {
  const machine::Frame& frame = Held(i);
  UpdateOverlay();
  UpdateBar();
  const double before = devices_.clock->Seconds();
  devices_.viewer->SetSidePicture(inside_.Draw(HeldSlot(i)), options_.view_only);
  devices_.viewer->Show(frame, machine::UnitsToSeconds(frame.time));
  const double took = devices_.clock->Seconds() - before;
  present_cost_ = std::max(took, present_cost_ * kPresentCostDecay);
  ++figures_.frames_presented;
  shown_since_arrival_ = true;
  if (seek_asked_at_) {
    figures_.seek_seconds.push_back(devices_.clock->Seconds() - *seek_asked_at_);
    seek_asked_at_.reset();
  }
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
  if (!pc_ || closed_) return;
  // Presses that come together add up: Right five times is 50 s. While it
  // seeks, the show is where it is going.
  const double now = seek_to_.value_or(arrived() ? now_seconds() : target_seconds_);
  switch (control) {
    case Control::kPause:
      paused_ = !paused_;
      Say(paused_ ? kPausedLine : PositionLine(Position()));
      break;
    case Control::kBack:
      AskSeek(std::max(0.0, now - kSeekStep));
      break;
    case Control::kForward:
      AskSeek(now + kSeekStep);
      break;
    case Control::kPreviousPart:
      AskSeek(outline_.PreviousStart(now));
      break;
    case Control::kNextPart:
      if (const std::optional<double> next = outline_.NextStart(now)) AskSeek(*next);
      break;
    case Control::kRestart:
      AskSeek(0.0);
      break;
    case Control::kVolumeUp:
    case Control::kVolumeDown:
      SetVolume(std::clamp(volume_db_ + (control == Control::kVolumeUp ? kVolumeStep : -kVolumeStep), kMinVolume, 0.0),
                false);
      break;
    case Control::kMute:
      SetVolume(volume_db_, !muted_);
      break;
    case Control::kFullScreen:
      full_screen_wanted_ = !full_screen_wanted_;
      present_cost_ = std::max(present_cost_, kWindowChangeCost);  // the queue grows for it
      ChangeWindowWhenSafe();
      break;
    case Control::kScreenshot:
      Say(ScreenshotLine(devices_.viewer->SaveScreenshot()));
      break;
    case Control::kHelp:
      help_ = !help_;
      break;
    case Control::kLook:
      look_ = NextLook(look_);
      devices_.viewer->SetLook(look_);
      Say(LookLine(look_));
      break;
    case Control::kEnd:
      OnClose();
      break;
    case Control::kInsideView:
      if (options_.view_only) break;  // the module player has nothing else to show
      inside_.SetShown(!inside_.shown());
      if (!inside_.shown()) devices_.viewer->SetSidePicture(nullptr, false);
      Say(inside_.shown() ? kInsideViewLine : kShowOnlyLine);
      break;
    case Control::kClip:
      MarkClip();
      break;
  }
}

void WatchSession::MarkClip() {
  if (!devices_.clips) {
    Say(kNoClipsLine);
    return;
  }
  // The clip is the stretch of show time between the presses; the picture
  // at each end is the one a screenshot of that moment gives.
  const machine::Time now = pc_->now();
  if (!clip_start_ || now <= *clip_start_) {
    clip_start_ = now;
    Say(ClipStartLine(machine::UnitsToSeconds(now)));
    return;
  }
  devices_.clips->Write(*clip_start_, now, keys_.entries());
  Say(ClipWritingLine(machine::UnitsToSeconds(*clip_start_), machine::UnitsToSeconds(now)));
  clip_start_.reset();
}

void WatchSession::SayClipsDone() {
  if (!devices_.clips) return;
  if (const std::string line = devices_.clips->TakeDone(); !line.empty()) Say(line);
}

void WatchSession::SetVolume(double db, bool muted) {
  volume_db_ = db;
  muted_ = muted;
  if (devices_.sound) devices_.sound->SetVolume(volume_db_, muted_);
  if (devices_.settings) devices_.settings->Save(FormatListenSettings(listen_settings()));
  Say(VolumeLine(volume_db_, muted_));
}

void WatchSession::ChangeWindowWhenSafe() {
  if (full_screen_wanted_ == full_screen_) return;
  SoundDevice* sound = devices_.sound;
  const bool flowing = sound && sound->playing() && !paused_ && arrived();
  if (flowing && sound->QueuedSeconds() < kWindowChangeCost) return;  // at a later frame
  const double before = devices_.clock->Seconds();
  full_screen_ = devices_.viewer->SetFullScreen(full_screen_wanted_);
  full_screen_wanted_ = full_screen_;
  present_cost_ = std::max(present_cost_, devices_.clock->Seconds() - before);
  Say(FullScreenLine(full_screen_));
}

void WatchSession::AskSeek(double seconds) {
  seek_to_ = seconds;
  // Paused, the seek lands on a still picture: there is no wait to measure.
  if (!seek_asked_at_ && !paused_) seek_asked_at_ = devices_.clock->Seconds();
}

void WatchSession::CountUnderruns() {
  if (!devices_.sound) return;
  const uint64_t now = devices_.sound->underruns();
  const uint64_t fresh = now - underruns_seen_;
  underruns_seen_ = now;
  if (devices_.clock->Seconds() < settled_at_) {
    figures_.underruns_at_seeks += fresh;
  } else {
    figures_.underruns_otherwise += fresh;
  }
}

void WatchSession::OnPointer() { pointer_at_ = devices_.clock->Seconds(); }

void WatchSession::OnHideBar() { pointer_at_ = -1e9; }

void WatchSession::OnCopyLink() {
  if (!pc_ || closed_) return;
  Say(LinkLine(devices_.viewer->CopyLink(paused_)));
}

void WatchSession::OnSeekDrag(double seconds, bool released) {
  if (!pc_ || closed_) return;
  OnPointer();
  seconds = std::max(0.0, seconds);
  if (released) {
    drag_seconds_.reset();
    // Where the drag already took the picture, there is nothing more to do.
    if (!drag_sought_ || std::abs(*drag_sought_ - seconds) >= kDragStep) AskSeek(seconds);
    drag_sought_.reset();
    return;
  }
  drag_seconds_ = seconds;
  if (drag_sought_ && std::abs(*drag_sought_ - seconds) < kDragStep) return;
  if (!FollowsDrag(seconds)) return;
  drag_sought_ = seconds;
  AskSeek(seconds);
}

bool WatchSession::FollowsDrag(double seconds) const {
  if (!replay_cost_) return false;  // not measured yet: seek on release
  const double now = arrived() ? now_seconds() : target_seconds_;
  const double replayed = options_.run_on_forward && seconds >= now ? seconds - now : seconds;
  return replayed * *replay_cost_ <= kDragFollowCost;
}

void WatchSession::OnProgramKey(uint8_t byte) {
  if (!pc_) return;
  // Paused or seeking, the program cannot take its Esc now: the session
  // ends the run itself, as the close button does.
  if (byte == machine::scancode::kEsc && (paused_ || !arrived())) {
    OnClose();
    return;
  }
  if (!arrived()) return;
  pc_->keyboard().QueueScanCode(pc_->now(), byte);
  keys_.Add(pc_->now(), byte);
}

void WatchSession::OnClose() {
  if (!pc_ || closed_) return;
  closed_ = true;
  paused_ = false;
  seek_to_.reset();
  StopShowAt(*pc_, now_seconds());
}

void WatchSession::Seek(double seconds) {
  ++figures_.seeks;
  target_seconds_ = std::max(0.0, seconds);
  const machine::Time target = machine::SecondsToUnits(target_seconds_);
  keys_.DropFrom(target);
  overlay_ = kSeekingLine;
  overlay_since_ = devices_.clock->Seconds();
  replay_began_ = overlay_since_;
  CountUnderruns();
  settled_at_ = std::numeric_limits<double>::infinity();
  UpdateOverlay();
  UpdateBar();
  devices_.viewer->Refresh();
  if (devices_.sound) devices_.sound->Flush();
  Announce(WatchState::kSeeking, true);
  if (!options_.run_on_forward || target < pc_->now()) throw SeekRequest{target_seconds_};
  if (replay_ && !replay_->arrived()) {
    replay_->Retarget(target);
    return;
  }
  // The same machine runs on, unheard, to the target.
  sound_->AttachDevice(nullptr);
  StartReplay(target);
}

void WatchSession::Announce(WatchState state, bool again) {
  if (state == announced_ && !again) return;
  announced_ = state;
  devices_.viewer->SetState(state, state == WatchState::kSeeking ? target_seconds_ : -1);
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
  if (at.part_number == 0 && !chapters_.empty()) {
    // Before the first part has marked itself (the show's start), or
    // between parts: the part running there by the outline, else the first.
    const Chapter* c = ChapterAt(chapters_, at.seconds);
    TakePart(at, c ? *c : chapters_.front());
  }
  at.total = outline_.end_seconds;
  at.part_count = static_cast<int>(outline_.parts.size());
  return at;
}

void WatchSession::TakePart(ShowPosition& at, const Chapter& chapter) const {
  at.part_number = chapter.number;
  at.part_name = outline_.parts[chapter.number - 1].name;  // as the program marks it
}

bool WatchSession::UpdateBar() {
  ControlBarState bar;
  bar.opacity = BarOpacity(devices_.clock->Seconds() - pointer_at_, paused_);
  bar.paused = paused_;
  ShowPosition at = Position();
  if (drag_seconds_) {
    at.seconds = *drag_seconds_;
    if (const Chapter* c = ChapterAt(chapters_, at.seconds)) TakePart(at, *c);
  }
  bar.seconds = at.seconds;
  bar.total = outline_.end_seconds;
  bar.chapters = chapters_;
  bar.time_text = TimeAgainstTotal(at);
  bar.part_text = PartText(at);
  bar.volume_db = volume_db_;
  bar.muted = muted_;
  bar.full_screen = full_screen_;
  bar.help = help_;
  if (bar.SameLook(shown_bar_)) return false;
  shown_bar_ = bar;
  devices_.viewer->SetControlBar(bar);
  return true;
}

void WatchSession::UpdateTitle() {
  devices_.viewer->SetTitle(WindowTitle(Position(), devices_.sound && devices_.sound->audible(), paused_));
}

WatchFigures WatchSession::Figures() {
  CountUnderruns();
  WatchFigures f = figures_;
  f.renderer = devices_.viewer->renderer();
  f.sound = devices_.sound != nullptr;
  return f;
}

}  // namespace player
