// The show's sound on the host's audio device through SDL2.
//
// The card's frames go through an AudioQueue (resampled to the device's
// rate) to the device's callback.
// The virtual clock is paced by the device's consumption: after each batch
// the caller waits while more than kQueueTarget of sound is queued, so the
// machine stays just ahead of what the speakers play. Latency: the queue
// (30 ms, more while presenting a picture takes longer), the resampler's look-ahead (about 10 ms at 18 voices),
// one device buffer (11 ms) and one feed interval (2 ms), under 55 ms in
// all. Playback starts once the queue first reaches its target; a callback
// that finds too little sound plays silence for the rest and counts as an
// underrun. Volume and mute act in the callback, on what the speakers get.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/audio/audio_queue.h"
#include "player/watch_io.h"

namespace host {

class SdlAudio final : public player::SoundDevice {
 public:
  static constexpr double kQueueTarget = 0.030;  // seconds of sound kept ready for the device
  static constexpr int kDeviceFrames = 512;      // one device buffer, about 11 ms at 48 kHz

  // Opens the default output device; empty with `error` set when there is none.
  static std::unique_ptr<SdlAudio> Open(std::string* error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Play(int voices, const int16_t* left_right, size_t frames) override;
  void WaitForRoom() override;
  void SetQueueTarget(double seconds) override { target_ = seconds > kQueueTarget ? seconds : kQueueTarget; }
  double QueuedSeconds() override;
  double LatencySeconds() override { return static_cast<double>(kDeviceFrames) / rate_; }
  bool playing() override { return started_; }
  void SetPaused(bool paused) override;
  void Flush() override;
  void EndOfSound() override;
  void Drain(double limit_seconds) override;
  void SetVolume(double db, bool muted) override;
  uint64_t underruns() const override { return underruns_.load(); }

 private:
  SdlAudio() = default;
  static void Callback(void* self, Uint8* stream, int len);
  void UpdateDevicePause();

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  std::unique_ptr<AudioQueue> queue_;  // made once the device's rate is known
  double target_ = kQueueTarget;
  bool started_ = false;
  bool paused_ = false;
  bool ended_ = false;  // EndOfSound: the queue has had its last sound
  std::atomic<bool> counting_{false};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<int32_t> gain_q16_{65536};  // 1.0 in 16.16
};

}  // namespace host
