// The sound of one run: the card's output as the player core takes it
// (player/card_sound.h) goes to the WAV recording and the video recorder,
// resampled to 48000 Hz with libsoxr, and, in a window run, to the audio
// device. Both get the same frames, taken at the same virtual times, so a
// window run and a headless run record the same file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_resampler.h"
#include "player/card_sound.h"
#include "host/cli/problem.h"
#include "host/audio/sound_sink.h"
#include "host/audio/wav_writer.h"
#include "machine/machine.h"

namespace host {

class AudioOutput {
 public:
  static constexpr int kWavRate = 48000;

  explicit AudioOutput(machine::Machine& pc, double line_gain_db = player::kDefaultLineGainDb);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the WAV recording.
  Problem RecordWav(const std::filesystem::path& file);
  // Gives up the WAV recording before the run, removing the file if
  // RecordWav created it.
  void DiscardWav();
  // Hands the sound the WAV file gets to `sink` as well (the video recorder).
  void AddSoundSink(SoundSink* sink);
  // The card's output, where a watched run attaches its audio device.
  player::CardSound& card_sound() { return card_sound_; }
  // Takes the last frames, flushes the resampler, plays out the device
  // queue. A problem when the WAV file could not be written completely.
  Problem Finish();

  bool has_device() const { return card_sound_.device() != nullptr; }
  uint64_t underruns() const;

 private:
  void TapRecordings();
  void Deliver(const std::vector<int16_t>& frames);

  machine::Machine& pc_;
  player::CardSound card_sound_;
  std::unique_ptr<WavWriter> wav_;
  SoundSink* sink_ = nullptr;
  std::unique_ptr<AudioResampler> resampler_;
  std::vector<int16_t> resampled_;
  bool finished_ = false;
};

}  // namespace host
