// The sound of one run: at regular points of virtual time the card's new
// output frames are taken and handed to the WAV recording (resampled to
// 48000 Hz with libsoxr) and, in a window run, to the audio device, whose
// consumption then paces the machine. Both get the same frames, taken at the
// same virtual times, so a window run and a headless run record the same
// file. A run with neither takes nothing and the card keeps no output.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/audio_resampler.h"
#include "host/audio/line_gain.h"
#include "host/cli/problem.h"
#include "host/audio/sound_sink.h"
#include "host/audio/wav_writer.h"
#include "machine/machine.h"

namespace host {

class SoundDevice;

class AudioOutput {
 public:
  static constexpr int kWavRate = 48000;
  static constexpr machine::Time kInterval = machine::MillisecondsToUnits(2);

  explicit AudioOutput(machine::Machine& pc, double line_gain_db = kDefaultLineGainDb);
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
  // From now on the card's output also goes to `device` (not owned), and
  // the device's consumption paces the machine; `after_wait` runs each time
  // the machine has waited for the device (the window presents then).
  void AttachDevice(SoundDevice* device, std::function<void()> after_wait = {});
  // Takes the last frames, flushes the resampler, plays out the device
  // queue. A problem when the WAV file could not be written completely.
  Problem Finish();

  bool has_device() const { return device_ != nullptr; }
  uint64_t underruns() const;

 private:
  static void OnEvent(void* self, machine::Time due);
  void Arm();
  void Take();
  void Deliver(const std::vector<int16_t>& frames);

  machine::Machine& pc_;
  machine::Gf1Card* card_;
  std::unique_ptr<WavWriter> wav_;
  SoundSink* sink_ = nullptr;
  std::unique_ptr<AudioResampler> resampler_;
  SoundDevice* device_ = nullptr;
  std::function<void()> after_wait_;
  LineGain line_gain_;
  std::vector<int16_t> line_out_;  // the card's output after the line gain
  std::vector<int16_t> resampled_;
  bool armed_ = false;
  bool finished_ = false;
  machine::EventHook event_;
};

}  // namespace host
