// A watched run, across the fresh runs that seeks start: the pacing, the
// controls, the title and the on-screen line, for every face. It knows the
// picture, the audio device, the wall clock and the stop check only through
// player/watch_io.h; what differs between the faces is a WatchOptions.
//
// Pacing: the audio device is the clock. The machine feeds it every few
// milliseconds and waits while it has enough queued (host/audio/audio_output.h),
// so show time follows the sound the speakers play. Completed frames wait
// (a few of them) until the sound of their time is heard, and are presented
// then, so picture and sound meet; only the newest due frame is presented,
// and only if that cannot starve the device: when the queue holds less than
// the longest recent presentation took, the picture is dropped (and
// counted), never the sound and never show time. The device is asked to
// keep that much queued and some to spare, so a slow presenter still
// presents some pictures instead of none. Without a device the frame
// boundaries wait for the wall clock instead, and a picture more than a
// frame late is dropped.
//
// Controls: pause stops the machine at a frame boundary and the device
// where it is (both continue sample for sample); volume and mute act on the
// device only and are kept between runs (player/listen_settings.h), the
// look acts on the picture only; full screen, the screenshot and the help
// ask the face and say what happened;
// Esc ends the show at any moment: playing, the program's own Esc does it;
// paused or seeking, the session ends the run as the close button does.
// The control bar (player/control_bar.h) is the session's to update: it
// shows while the pointer moves or the show is paused. Every seek (10 s back or forward, the part starts, restart)
// is a replay (player/replay.h): the run unwinds with a SeekRequest, the
// face builds a fresh run, and BeginRun takes it headless to the target.
// With run_on_forward a seek forward runs the same machine on headless to
// the target instead, which ends in the same state. While it seeks, the
// show is where it is going: a control pressed then steps from the target.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "player/card_sound.h"
#include "player/clip_maker.h"
#include "player/control_bar.h"
#include "player/controls.h"
#include "player/inside_view/held_inside_view.h"
#include "player/listen_settings.h"
#include "player/replay.h"
#include "player/show_outline.h"
#include "player/watch_io.h"
#include "player/window_title.h"

namespace player {

struct WatchDevices {
  Viewer* viewer = nullptr;
  SoundDevice* sound = nullptr;  // null: no sound, the wall clock paces
  WallClock* clock = nullptr;
  StopCheck* stop = nullptr;     // null: no stop from outside
  ClipMaker* clips = nullptr;    // null: the face writes no clips
  SettingsStore* settings = nullptr;  // null: every run starts at 0 dB, not muted
};

// How a face watches: the faces' real differences, as choices of the core.
struct WatchOptions {
  // A seek forward runs the same machine on to the target instead of
  // replaying from the start (where a replay from the start is slow).
  bool run_on_forward = false;
  // While it seeks, hand control back to the face this often (seconds of
  // wall clock; 0: never): a page lets its browser paint and take input.
  double hand_back_every = 0;
  // The inside view in place of the show, from the start and always (the
  // module player's face, where the show has no picture of its own).
  bool view_only = false;
};

// Where a watched run starts.
struct WatchStart {
  double seconds = 0;
  bool paused = false;  // held at the first picture there
  Look look = kDefaultLook;  // how the viewer draws the picture; L goes on to the next
  bool full_screen = false;  // the face opened on the whole screen
};

// What the run's report says of the watching.
struct WatchFigures {
  uint64_t frames_presented = 0;
  uint64_t frames_dropped = 0;
  double paused_seconds = 0;
  int seeks = 0;
  // Wall seconds from each seek's control to the first moving picture after it.
  std::vector<double> seek_seconds;
  // The device's underruns within kSeekSettle of a seek's restart, and all others
  // (presenting, resizing, the whole screen going on or off).
  uint64_t underruns_at_seeks = 0;
  uint64_t underruns_otherwise = 0;
  std::string renderer;
  bool sound = false;
};

class WatchSession final : public ViewerInput, public machine::FrameSink {
 public:
  static constexpr double kOverlayHold = 1.0;  // seconds the line stays
  static constexpr double kOverlayFade = 0.5;  // then fades out over this
  static constexpr double kPresentMargin = 0.004;  // sound kept in hand beyond a presentation's cost
  // The device keeps enough queued to present through, with this much to
  // spare, up to kMaxQueue (more would put the sound too far behind keys).
  static constexpr double kQueueHeadroom = 0.010;
  static constexpr double kMaxQueue = 0.100;
  // A drag on the seek bar moves the picture along while a replay to the
  // place dragged to is expected to take at most this long (wall seconds).
  static constexpr double kDragFollowCost = 0.15;
  // The whole screen goes on or off once this much sound is queued: the
  // window blocks while it changes, and its first pictures at the new size
  // cost more (both measured up to 40 ms under X with the software renderer).
  static constexpr double kWindowChangeCost = 0.050;
  // Underruns this long after a seek's sound restarts are the seek's.
  static constexpr double kSeekSettle = 0.5;

  WatchSession(WatchDevices devices, ShowOutline outline, WatchStart start, WatchOptions options = {});
  ~WatchSession() override;

  // A fresh machine: the live keys before the target pressed again, and a
  // headless run to the target before it is watched. `sound` is the run's.
  void BeginRun(machine::Machine& pc, CardSound& sound);
  // The run ended or unwound.
  void EndRun();
  // The program has ended: the frames still held for their sound (the
  // device's queue and delay) are presented as it plays, so the last
  // pictures are seen as well as heard. Returns once the last one is up.
  void PresentTheRest();

  // machine::FrameSink
  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& frame) override;
  // ViewerInput
  void OnControl(Control control) override;
  void OnPointer() override;
  void OnSeekDrag(double seconds, bool released) override;
  void OnHideBar() override;
  void OnCopyLink() override;
  void OnProgramKey(uint8_t byte) override;
  void OnClose() override;

  WatchFigures Figures();
  bool paused() const { return paused_; }
  ListenSettings listen_settings() const { return {volume_db_, muted_}; }
  const LiveKeyLog& keys() const { return keys_; }

 private:
  static void OnPace(void* self, machine::Time due);
  void Arrive(const machine::Frame* shown);
  bool CheckWhileSeeking();
  void AtFrame();
  void AfterInput();
  void HoldWhilePaused();
  void PresentDue();
  // Presents the frame held at `i`, with the inside view of it while shown.
  void Present(size_t i);
  machine::Frame& Held(size_t i) { return held_[HeldSlot(i)]; }
  size_t HeldSlot(size_t i) const { return (held_first_ + i) % held_.size(); }
  // Room for one more frame: the ring grows while its frames are not yet
  // heard, to kMostHeldFrames; past that the oldest goes.
  void MakeRoomToHold();
  // How many of the held frames are due once the speakers are at `heard`
  // (show seconds); the first `count` of them let go.
  size_t DueBy(double heard);
  void Release(size_t count);
  void WaitForWallClock();
  void Seek(double seconds);
  void StartReplay(machine::Time target);
  // Tells the face where the run is, when that changed (`again`: a new seek target).
  void Announce(WatchState state, bool again = false);
  void Say(const std::string& line);
  bool UpdateOverlay();  // true when the line shown changed
  bool UpdateBar();      // true when the bar shown changed
  void UpdateTitle();
  void SetVolume(double db, bool muted);
  void AskSeek(double seconds);
  void CountUnderruns();
  bool FollowsDrag(double seconds) const;
  void ChangeWindowWhenSafe();
  ShowPosition Position() const;
  void TakePart(ShowPosition& at, const Chapter& chapter) const;  // the outline's part, where none is marked
  double now_seconds() const;
  // The replay has reached the target: the run is watched from here.
  bool arrived() const { return replay_ && replay_->arrived(); }
  // Clips (R): the first press marks the start, the next the end.
  void MarkClip();
  void SayClipsDone();

  WatchDevices devices_;
  ShowOutline outline_;
  std::vector<Chapter> chapters_;
  WatchOptions options_;
  LiveKeyLog keys_;
  double target_seconds_ = 0;

  // The run being watched.
  machine::Machine* pc_ = nullptr;
  CardSound* sound_ = nullptr;
  std::unique_ptr<ReplayToTarget> replay_;
  machine::EventHook pace_event_;  // the pacing point, once the replay has arrived
  // Frames completed and not yet presented, oldest first, in a ring whose
  // pictures keep their memory from frame to frame. A frame waits for its
  // sound to be heard: the queue (up to kMaxQueue) and the device's own
  // delay, which a browser or a wireless headset may make 0.1-0.4 s, so
  // the ring grows to what the delay asks (64 frames: 0.9 s at 70 Hz).
  static constexpr size_t kFirstHeldFrames = 8, kMostHeldFrames = 64;
  std::vector<machine::Frame> held_ = std::vector<machine::Frame>(kFirstHeldFrames);
  size_t held_first_ = 0, held_count_ = 0;
  bool shown_since_arrival_ = false;
  bool closed_ = false;
  double handed_back_at_ = 0;
  std::optional<WatchState> announced_;

  // Controls.
  bool paused_ = false;
  std::optional<double> seek_to_;
  double volume_db_ = 0;
  bool muted_ = false;
  Look look_;
  bool full_screen_ = false;
  bool full_screen_wanted_ = false;
  bool help_ = false;
  double pointer_at_ = -1e9;  // wall time of the last pointer input
  std::optional<double> drag_seconds_;  // where the seek bar is held
  std::optional<double> drag_sought_;   // the last place a drag sought to
  ControlBarState shown_bar_ = NoBarShown();
  // Wall seconds a replay took per show second it ran through, from the
  // last one long enough to tell; it tells whether a drag can follow.
  std::optional<double> replay_cost_;
  double replay_began_ = 0;
  double replay_from_ = 0;  // show time the replay began at
  std::optional<double> seek_asked_at_;  // wall time of the seek not yet shown moving
  double settled_at_ = 0;   // wall time a seek's underruns end; infinite while it seeks
  uint64_t underruns_seen_ = 0;
  std::string overlay_;
  double overlay_since_ = 0;
  std::string shown_overlay_;
  double shown_opacity_ = -1;

  // Pacing.
  double present_cost_ = 0;  // the longest recent presentation, decaying
  bool wall_started_ = false;
  double wall_base_ = 0;
  machine::Time virtual_base_ = 0;

  WatchFigures figures_;
  std::optional<machine::Time> clip_start_;

  // The inside view, drawn for the frames presented.
  HeldInsideView inside_;
};

// Binds a fresh machine to a watched run (none: `session` null) for as
// long as the machine runs, however its run ends or unwinds.
class RunBinding {
 public:
  RunBinding(WatchSession* session, machine::Machine& pc, CardSound& sound) : session_(session) {
    if (session_) session_->BeginRun(pc, sound);
  }
  ~RunBinding() {
    if (session_) session_->EndRun();
  }
  RunBinding(const RunBinding&) = delete;
  RunBinding& operator=(const RunBinding&) = delete;

 private:
  WatchSession* session_;
};

}  // namespace player
