/*
 * Carries the card's sound to a WAV file, a sink or both. The first request for either installs
 * one tap on card_sound_, which resamples each block and hands it to Deliver. Finish then sends
 * the resampler's tail the same way and closes the file.
 */
#include "host/audio/audio_output.h"

#include <cmath>

namespace host {

AudioOutput::AudioOutput(machine::Machine& pc, double line_gain_db) : pc_(pc), card_sound_(pc, line_gain_db) {}

AudioOutput::~AudioOutput() = default;

Problem AudioOutput::RecordWav(const std::filesystem::path& file) {
  auto wav = std::make_unique<WavWriter>(kWavRate, 2);
  // Opened before it replaces wav_, so a failure leaves an earlier recording and the tap
  // untouched.
  if (Problem p = wav->Open(file)) return p;
  wav_ = std::move(wav);
  TapRecordings();
  return std::nullopt;
}

void AudioOutput::DiscardWav() {
  if (wav_) wav_->Discard();
  wav_.reset();
}

void AudioOutput::AddSoundSink(SoundSink* sink) {
  sink_ = sink;
  TapRecordings();
}

void AudioOutput::TapRecordings() {
  // File and sink share one resampler; a second would lose the first one's state mid-stream.
  if (resampler_) return;
  resampler_ = std::make_unique<AudioResampler>(kWavRate);
  card_sound_.SetTap([this](int voices, const int16_t* left_right, size_t frames) {
    resampled_.clear();
    resampler_->Process(voices, left_right, frames, resampled_);
    Deliver(resampled_);
  });
}

void AudioOutput::Deliver(const std::vector<int16_t>& frames) {
  if (wav_) wav_->Write(frames.data(), frames.size() / 2);
  if (sink_) sink_->OnSound(frames.data(), frames.size() / 2);
}

uint64_t AudioOutput::underruns() const { return has_device() ? card_sound_.device()->underruns() : 0; }

Problem AudioOutput::Finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  card_sound_.TakeNow();
  Problem problem;
  if (resampler_) {
    // The buffer still holds the last tapped block, which would otherwise be delivered twice.
    resampled_.clear();
    if (card_sound_.has_card()) {
      resampler_->Finish(resampled_);
    } else {
      // A PC without a card is silent for as long as the run lasted.
      const double seconds = machine::UnitsToSeconds(pc_.now());
      // Two samples per frame: 1.5 seconds give 3 * kWavRate zeros.
      resampled_.assign(2 * static_cast<size_t>(std::llround(seconds * kWavRate)), 0);
    }
    Deliver(resampled_);
  }
  if (wav_) {
    problem = wav_->Close();
    wav_.reset();
  }
  if (has_device()) card_sound_.device()->Drain(0.5);
  return problem;
}

}  // namespace host
