#include "host/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

// The sound libraries below SDL (ALSA, the sound servers' clients) print
// their own failures to standard error while a device is looked for; the
// person running beatflash gets one line of ours instead. Standard error
// points at the null device for as long as this lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_device >= 0) dup2(null_device, STDERR_FILENO);
    if (null_device >= 0) close(null_device);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio());  // from here its destructor balances the init
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = audio.get();
  SDL_AudioSpec have{};
  // The device opens paused: no callback comes before the queue exists.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio->device_ == 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  audio->rate_ = have.freq;
  audio->queue_ = std::make_unique<AudioQueue>(have.freq);
  return audio;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* context, Uint8* stream, int len) {
  auto* self = static_cast<SdlAudio*>(context);
  // The device was opened for 16-bit stereo exactly: 4 bytes a frame.
  const size_t frames = static_cast<size_t>(len) / 4;
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t got = self->queue_->Get(out, frames);
  if (got < frames) {
    std::memset(stream + 4 * got, 0, 4 * (frames - got));
    if (self->counting_.load()) self->underruns_.fetch_add(1);
  }
  const int32_t gain = self->gain_q16_.load();
  if (gain != 65536) {
    for (size_t i = 0; i < 2 * got; ++i) {
      const int32_t v = static_cast<int32_t>((static_cast<int64_t>(out[i]) * gain) >> 16);
      out[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
  }
}

void SdlAudio::Play(int voices, const int16_t* left_right, size_t frames) {
  SDL_LockAudioDevice(device_);
  queue_->Put(voices, left_right, frames);
  SDL_UnlockAudioDevice(device_);
}

double SdlAudio::QueuedSeconds() {
  SDL_LockAudioDevice(device_);
  const double seconds = queue_->queued_seconds();
  SDL_UnlockAudioDevice(device_);
  return seconds;
}

void SdlAudio::UpdateDevicePause() { SDL_PauseAudioDevice(device_, started_ && !paused_ ? 0 : 1); }

void SdlAudio::WaitForRoom() {
  if (!started_) {
    if (QueuedSeconds() < target_) return;
    started_ = true;
    counting_ = true;
    UpdateDevicePause();
  }
  while (!paused_ && QueuedSeconds() > target_) SDL_Delay(1);
}

void SdlAudio::SetPaused(bool paused) {
  paused_ = paused;
  UpdateDevicePause();
}

void SdlAudio::Flush() {
  SDL_PauseAudioDevice(device_, 1);
  SDL_LockAudioDevice(device_);
  queue_ = std::make_unique<AudioQueue>(rate_);
  SDL_UnlockAudioDevice(device_);
  started_ = false;
  counting_ = false;
}

void SdlAudio::SetVolume(double db, bool muted) {
  gain_q16_ = muted ? 0 : static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, db / 20.0)));
}

void SdlAudio::EndOfSound() {
  counting_ = false;
  if (!ended_) {
    ended_ = true;
    SDL_LockAudioDevice(device_);
    queue_->Finish();
    SDL_UnlockAudioDevice(device_);
  }
  started_ = true;
  paused_ = false;
  UpdateDevicePause();
}

void SdlAudio::Drain(double limit_seconds) {
  EndOfSound();
  const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(limit_seconds * 1000);
  while (QueuedSeconds() > 0 && SDL_GetTicks64() < until) SDL_Delay(2);
  // The last buffer handed to the device still has to play.
  SDL_Delay(static_cast<Uint32>(1000 * kDeviceFrames / rate_ + 5));
}

}  // namespace host
