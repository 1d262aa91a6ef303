// A 16-bit PCM WAV file written as the samples come.
//
// In a regular file the header's sizes are filled in at the end, for the
// whole frames that reached the file, so a file cut short by a full disk
// is still a WAV that says what it holds. A pipe or a device cannot be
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
  WavWriter(int rate, int channels) : rate_(rate), channels_(channels) {}
  ~WavWriter();  // as Close, if still open
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  Problem Open(const std::filesystem::path& file);
  void Write(const int16_t* samples, size_t frames);
  // Fills in the header: the first failure of the whole file, if any.
  Problem Close();
  // Closes, removing the file if Open created it.
  void Discard() { file_.Discard(); }
  // Frames given to Write.
  uint64_t frames() const { return frames_; }

  // The sizes a header gives for an unknown length.
  static constexpr uint32_t kStreamingSize = 0xFFFFFFFF;

 private:
  void WriteHeader(uint32_t data_bytes);

  OutputFile file_;
  int rate_;
  int channels_;
  uint64_t frames_ = 0;
};

}  // namespace host
