/*
 * Turns frames of a changing input rate into one continuous stream at the output rate by running
 * one soxr stream per voice count. Process starts a stream when the count changes and feeds it;
 * Flush drains and deletes it, so Finish must be the last call for a sound to keep its tail.
 */
#include "host/audio/audio_resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "machine/gf1_card.h"

namespace host {

AudioResampler::AudioResampler(int output_rate) : output_rate_(output_rate) {}

AudioResampler::~AudioResampler() {
  if (soxr_) soxr_delete(soxr_);
}

void AudioResampler::Process(int voices, const int16_t* left_right, size_t frames, std::vector<int16_t>& out) {
  if (frames == 0) return;
  if (voices != voices_) {
    // The old stream's tail must land in `out` ahead of the first frame at the new rate. Flush
    // also deletes the old soxr_, which is overwritten below.
    Flush(out);
    // The card's rate is 617400 / voices; giving soxr 617400 against
    // output rate x voices keeps the ratio exact.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;  // the same input gives the same file, bit for bit
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(static_cast<double>(machine::Gf1Card::kSlotsPerSecond),
                        static_cast<double>(output_rate_) * voices, 2, &error, &io, &quality, &runtime);
    if (error) throw std::runtime_error(std::string("soxr: ") + error);
    voices_ = voices;
  }
  const double ratio = static_cast<double>(output_rate_) * voices_ / static_cast<double>(machine::Gf1Card::kSlotsPerSecond);
  size_t done_in = 0;
  while (done_in < frames) {
    // Expected output plus 64 frames of slack: 1000 frames at 14 voices to 48000 Hz give a ratio
    // of about 1.088, so 1089 + 64 = 1153 frames.
    const size_t room = static_cast<size_t>(std::ceil(static_cast<double>(frames - done_in) * ratio)) + 64;
    const size_t base = out.size();
    out.resize(base + 2 * room);
    size_t in_used = 0, produced = 0;
    soxr_process(soxr_, left_right + 2 * done_in, frames - done_in, &in_used, out.data() + base, room, &produced);
    out.resize(base + 2 * produced);
    done_in += in_used;
    if (in_used == 0 && produced == 0) break;
  }
}

void AudioResampler::Flush(std::vector<int16_t>& out) {
  if (!soxr_) return;
  constexpr size_t kRoom = 4096;
  for (;;) {
    const size_t base = out.size();
    out.resize(base + 2 * kRoom);
    size_t produced = 0;
    // Null input tells soxr that the sound has ended; it then hands out its tail until a call
    // produces nothing.
    soxr_process(soxr_, nullptr, 0, nullptr, out.data() + base, kRoom, &produced);
    out.resize(base + 2 * produced);
    if (produced == 0) break;
  }
  soxr_delete(soxr_);
  soxr_ = nullptr;
  // Makes the next Process build a new stream even for the same voice count.
  voices_ = 0;
}

void AudioResampler::Finish(std::vector<int16_t>& out) { Flush(out); }

}  // namespace host
