#include "host/audio/audio_output.h"

#include <cmath>

#include "player/watch_io.h"

namespace host {

AudioOutput::AudioOutput(machine::Machine& pc, double line_gain_db)
    : pc_(pc), card_(pc.gf1()), line_gain_(line_gain_db) {}

AudioOutput::~AudioOutput() {
  event_.Release();
  if (card_) card_->SetCapture(false);
}

Problem AudioOutput::RecordWav(const std::filesystem::path& file) {
  auto wav = std::make_unique<WavWriter>(kWavRate, 2);
  if (Problem p = wav->Open(file)) return p;
  wav_ = std::move(wav);
  if (!resampler_) resampler_ = std::make_unique<AudioResampler>(kWavRate);
  Arm();
  return std::nullopt;
}

void AudioOutput::DiscardWav() {
  if (wav_) wav_->Discard();
  wav_.reset();
}

void AudioOutput::AddSoundSink(SoundSink* sink) {
  sink_ = sink;
  if (!resampler_) resampler_ = std::make_unique<AudioResampler>(kWavRate);
  Arm();
}

void AudioOutput::Deliver(const std::vector<int16_t>& frames) {
  if (wav_) wav_->Write(frames.data(), frames.size() / 2);
  if (sink_) sink_->OnSound(frames.data(), frames.size() / 2);
}

void AudioOutput::AttachDevice(SoundDevice* device, std::function<void()> after_wait) {
  device_ = device;
  after_wait_ = std::move(after_wait);
  Arm();
}

uint64_t AudioOutput::underruns() const { return device_ ? device_->underruns() : 0; }

void AudioOutput::Arm() {
  if (armed_ || !card_) return;
  armed_ = true;
  card_->SetCapture(true);
  event_ = pc_.scheduler().Hook(machine::EventId::kHostAudio, &AudioOutput::OnEvent, this);
  pc_.scheduler().Schedule(machine::EventId::kHostAudio, pc_.now() + kInterval);
}

void AudioOutput::OnEvent(void* self, machine::Time due) {
  auto* out = static_cast<AudioOutput*>(self);
  out->Take();
  if (out->device_) {
    out->device_->WaitForRoom();
    if (out->after_wait_) out->after_wait_();
  }
  out->pc_.scheduler().Schedule(machine::EventId::kHostAudio, due + kInterval);
}

void AudioOutput::Take() {
  card_->RenderToNow();
  card_->output().Drain([this](int voices, const int16_t* dac, size_t frames) {
    line_gain_.Apply(dac, frames, line_out_);
    const int16_t* left_right = line_out_.data();
    if (resampler_) {
      resampled_.clear();
      resampler_->Process(voices, left_right, frames, resampled_);
      Deliver(resampled_);
    }
    if (device_) device_->Play(voices, left_right, frames);
  });
}

Problem AudioOutput::Finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  if (card_) Take();
  Problem problem;
  if (resampler_) {
    resampled_.clear();
    if (card_) {
      resampler_->Finish(resampled_);
    } else {
      // A PC without a card is silent for as long as the run lasted.
      const double seconds = machine::UnitsToSeconds(pc_.now());
      resampled_.assign(2 * static_cast<size_t>(std::llround(seconds * kWavRate)), 0);
    }
    Deliver(resampled_);
  }
  if (wav_) {
    problem = wav_->Close();
    wav_.reset();
  }
  if (device_) device_->Drain(0.5);
  return problem;
}

}  // namespace host
