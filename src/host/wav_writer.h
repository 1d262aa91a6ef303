// A 16-bit PCM WAV file written as the samples come; the sizes in the header
// are filled in when the file is closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace host {

class WavWriter {
 public:
  // Opens `file` for interleaved 16-bit frames; an empty result when the file
  // cannot be written.
  static std::unique_ptr<WavWriter> Create(const std::filesystem::path& file, int rate, int channels);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void Write(const int16_t* samples, size_t frames);
  // Fills in the header; true when every byte reached the file.
  bool Close();
  uint64_t frames() const { return frames_; }

 private:
  WavWriter(std::FILE* f, int rate, int channels);
  void WriteHeader(uint32_t data_bytes);

  std::FILE* file_;
  int rate_;
  int channels_;
  uint64_t frames_ = 0;
  bool ok_ = true;
};

}  // namespace host
