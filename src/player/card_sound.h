// The sound card's output of one run, taken at regular points of virtual
// time after the line gain (player/line_gain.h), for the recordings (a tap)
// and the audio device of a watched run, whose consumption then paces the
// machine. Both get the same frames, taken at the same virtual times. A
// run with neither takes nothing, and the card keeps no output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/machine.h"
#include "player/line_gain.h"
#include "player/watch_io.h"

namespace player {

class CardSound {
 public:
  static constexpr machine::Time kInterval = machine::MillisecondsToUnits(2);
  // Stereo frames put out with `voices` active on the card, after the line gain.
  using Tap = std::function<void(int voices, const int16_t* left_right, size_t frames)>;

  explicit CardSound(machine::Machine& pc, double line_gain_db = kDefaultLineGainDb);
  ~CardSound();
  CardSound(const CardSound&) = delete;
  CardSound& operator=(const CardSound&) = delete;

  // From now on every frame also goes to `tap`.
  void SetTap(Tap tap);
  // From now on the output also goes to `device` (not owned; null: to no
  // device), and the machine waits for the device; `after_wait` runs each
  // time it has waited (a watched run presents then).
  void AttachDevice(SoundDevice* device, std::function<void()> after_wait = {});
  // Takes the frames up to the present virtual time.
  void TakeNow();

  bool has_card() const { return card_ != nullptr; }
  SoundDevice* device() const { return device_; }

 private:
  static void OnEvent(void* self, machine::Time due);
  void Arm();

  machine::Machine& pc_;
  machine::Gf1Card* card_;
  LineGain line_gain_;
  Tap tap_;
  SoundDevice* device_ = nullptr;
  std::function<void()> after_wait_;
  std::vector<int16_t> line_out_;
  bool armed_ = false;
  bool capturing_ = false;
  machine::EventHook event_;
};

}  // namespace player
