// The show's sound on the host's audio device through SDL2.
//
// The card's frames go through an AudioQueue (resampled to the device's
// rate) to the device's callback.
// The virtual clock is paced by the device's consumption: after each batch
// the caller waits while more than kQueueTarget of sound is queued, so the
// machine stays just ahead of what the speakers play. Latency: the queue
// (25 ms), the resampler's look-ahead (about 10 ms at 18 voices),
// one device buffer (11 ms) and one feed interval (2 ms), under 50 ms in
// all. Playback starts once the queue
// first reaches its target; a callback that finds too little sound plays
// silence for the rest and counts as an underrun.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/audio_queue.h"

namespace host {

class SdlAudio {
 public:
  static constexpr double kQueueTarget = 0.025;  // seconds of sound kept ready for the device
  static constexpr int kDeviceFrames = 512;      // one device buffer, about 11 ms at 48 kHz

  // Opens the default output device; empty with `error` set when there is none.
  static std::unique_ptr<SdlAudio> Open(std::string* error);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Play(int voices, const int16_t* left_right, size_t frames);
  // Blocks while more than kQueueTarget is queued.
  void WaitForRoom();
  // Lets the device play out what is queued (at most `limit_seconds`).
  void Drain(double limit_seconds);
  uint64_t underruns() const { return underruns_.load(); }
  int device_rate() const { return rate_; }
  double QueuedSeconds();

 private:
  SdlAudio() = default;
  static void Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  std::unique_ptr<AudioQueue> queue_;  // made once the device's rate is known
  bool started_ = false;
  std::atomic<bool> counting_{false};
  std::atomic<uint64_t> underruns_{0};
};

}  // namespace host
