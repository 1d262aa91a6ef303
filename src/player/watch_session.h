// A run watched in a window, across the fresh runs that seeks start: the
// pacing, the controls, the title and the on-screen line. It knows the
// window, the audio device and the wall clock only through player/watch_io.h.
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
// device only; every seek (10 s back or forward, the part starts, restart)
// is a replay (player/replay.h): the run unwinds with a SeekRequest, the host
// builds a fresh run, and BeginRun takes it headless to the target.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/audio/audio_output.h"
#include "player/clip_maker.h"
#include "player/replay.h"
#include "player/show_outline.h"
#include "player/watch_io.h"
#include "player/window_title.h"
#include "machine/machine.h"

namespace host {

struct WatchDevices {
  Viewer* viewer = nullptr;
  SoundDevice* sound = nullptr;  // null: no sound, the wall clock paces
  WallClock* clock = nullptr;
  ClipMaker* clips = nullptr;  // null: the face writes no clips
};

class WatchSession final : public ViewerInput, public machine::FrameSink {
 public:
  static constexpr double kSeekStep = 10.0;
  static constexpr double kVolumeStep = 2.0;
  static constexpr double kMinVolume = -40.0;
  static constexpr double kOverlayHold = 1.0;  // seconds the line stays
  static constexpr double kOverlayFade = 0.5;  // then fades out over this
  static constexpr double kPresentMargin = 0.004;  // sound kept in hand beyond a presentation's cost
  // The device keeps enough queued to present through, with this much to
  // spare, up to kMaxQueue (more would put the sound too far behind keys).
  static constexpr double kQueueHeadroom = 0.010;
  static constexpr double kMaxQueue = 0.100;

  WatchSession(WatchDevices devices, ShowOutline outline, double start_seconds);
  ~WatchSession() override;

  // A fresh machine: the live keys before the target pressed again, and a
  // headless run to the target before it is watched. `audio` is the run's.
  void BeginRun(machine::Machine& pc, AudioOutput& audio);
  // The run ended or unwound.
  void EndRun();

  // machine::FrameSink
  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& frame) override;
  // ViewerInput
  void OnControl(Control control) override;
  void OnProgramKey(uint8_t byte) override;
  void OnClose() override;

  // The report's "window" section.
  nlohmann::json Report() const;
  uint64_t frames_presented() const { return presented_; }
  uint64_t frames_dropped() const { return dropped_; }
  double paused_seconds() const { return paused_seconds_; }
  int seeks() const { return seeks_; }
  bool paused() const { return paused_; }

 private:
  static void OnPace(void* self, machine::Time due);
  void Arrive(const machine::Frame* shown);
  void AtFrame();
  void AfterInput();
  void HoldWhilePaused();
  void PresentDue();
  machine::Frame& Held(size_t i) { return held_[(held_first_ + i) % kHeldFrames]; }
  void WaitForWallClock();
  void Seek(double seconds);
  void Say(const std::string& line);
  bool UpdateOverlay();  // true when the line shown changed
  void UpdateTitle();
  ShowPosition Position() const;
  double now_seconds() const;
  // The replay has reached the target: the run is watched from here.
  bool arrived() const { return replay_ && replay_->arrived(); }
  // Clips (R): the first press marks the start, the next the end.
  void MarkClip();
  void SayClipsDone();

  WatchDevices devices_;
  ShowOutline outline_;
  LiveKeyLog keys_;
  double target_seconds_ = 0;

  // The run being watched.
  machine::Machine* pc_ = nullptr;
  AudioOutput* audio_ = nullptr;
  std::unique_ptr<ReplayToTarget> replay_;
  machine::EventHook pace_event_;  // the pacing point, once the replay has arrived
  // Frames completed and not yet presented, oldest first, in a ring whose
  // pictures keep their memory from frame to frame.
  static constexpr size_t kHeldFrames = 8;
  std::array<machine::Frame, kHeldFrames> held_;
  size_t held_first_ = 0, held_count_ = 0;
  bool closed_ = false;

  // Controls.
  bool paused_ = false;
  std::optional<double> seek_to_;
  double volume_db_ = 0;
  bool muted_ = false;
  std::string overlay_;
  double overlay_since_ = 0;
  std::string shown_overlay_;
  double shown_opacity_ = -1;

  // Pacing.
  double present_cost_ = 0;  // the longest recent presentation, decaying
  bool wall_started_ = false;
  double wall_base_ = 0;
  machine::Time virtual_base_ = 0;

  uint64_t presented_ = 0;
  uint64_t dropped_ = 0;
  double paused_seconds_ = 0;
  int seeks_ = 0;
  std::optional<machine::Time> clip_start_;
};

}  // namespace host
