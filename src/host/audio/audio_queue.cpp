/*
 * Carries sound from the card to the device callback: Put and Finish resample into scratch_,
 * Append moves that to the queue's end, and Get copies out from read_.
 */
#include "host/audio/audio_queue.h"

#include <algorithm>
#include <cstring>

namespace host {

void AudioQueue::Put(int voices, const int16_t* left_right, size_t frames) {
  scratch_.clear();
  resampler_.Process(voices, left_right, frames, scratch_);
  Append();
}

void AudioQueue::Finish() {
  scratch_.clear();
  resampler_.Finish(scratch_);
  Append();
}

void AudioQueue::Append() {
  // Drop what was taken before growing, so the buffer stays one queue long.
  if (read_ > 0) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(read_));
    read_ = 0;
  }
  samples_.insert(samples_.end(), scratch_.begin(), scratch_.end());
}

size_t AudioQueue::Get(int16_t* out, size_t frames) {
  const size_t n = std::min(frames, queued_frames());
  // With 100 frames queued and 512 asked for, 100 are copied and the rest of `out` stays
  // untouched.
  std::memcpy(out, samples_.data() + read_, n * 2 * sizeof(int16_t));
  read_ += 2 * n;
  return n;
}

}  // namespace host
