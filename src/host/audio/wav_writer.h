// A 16-bit PCM WAV file written as the samples come.
//
// In a regular file the header's sizes follow the whole frames that
// reached the file, brought up to date every few tenths of a second and at
// the end, so a file cut short by a full disk or by a kill at any moment
// is still a WAV that says what it holds. The sizes are 32-bit: sound past
// 4 GB is left out, and Close says so. A pipe or a device cannot be
// sought in: there the header says "as long as the stream", as streaming
// WAV writers do, and the data follows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "host/run/output_file.h"

namespace host {

class WavWriter {
 public:
  // The most data a header can count: its sizes are 32-bit and the RIFF
  // size also counts the rest of the header.
  static constexpr uint64_t kLargestData = 0xFFFFFFFFull - 44;

  // `largest_data` bytes of sound at most (tests give less).
  WavWriter(int rate, int channels, uint64_t largest_data = kLargestData);
  ~WavWriter();  // as Close, if still open
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  Problem Open(const std::filesystem::path& file);
  void Write(const int16_t* samples, size_t frames);
  // Fills in the header: the first failure of the whole file, or that the
  // sound did not fit, if either.
  Problem Close();
  // Closes, removing the file if Open created it.
  void Discard() { file_.Discard(); }
  // Frames written (given to Write, less what did not fit).
  uint64_t frames() const { return frames_; }

  // The sizes a header gives for an unknown length.
  static constexpr uint32_t kStreamingSize = 0xFFFFFFFF;

 private:
  uint64_t BlockBytes() const { return static_cast<uint64_t>(channels_) * 2; }
  uint64_t WholeFramesOnDisk() const;
  // Flushes and writes the header for what is on the disk now.
  void UpdateSizes();

  OutputFile file_;
  std::filesystem::path path_;
  int rate_;
  int channels_;
  uint64_t largest_data_;
  uint64_t frames_ = 0;
  uint64_t sized_data_ = 0;  // the data size the header on the disk says
  bool full_ = false;        // sound was left out: the header cannot count more
};

}  // namespace host
