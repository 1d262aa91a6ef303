/*
 * Streams 16-bit samples to disk behind a 44-byte header that is written twice. Create opens the
 * file and the constructor puts down a header with size 0, so the samples that Write appends land
 * after it. Close seeks back to the start and overwrites that header with the size worked out from
 * the frame count. A failed write, seek or close clears one shared flag, which Close returns.
 */
#include "host/wav_writer.h"

#include <array>
#include <bit>
#include <limits>

namespace host {
namespace {

void Put16(uint8_t*& p, uint32_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}
void PutTag(uint8_t*& p, const char* tag) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(tag[i]);
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::Create(const std::filesystem::path& file, int rate, int channels) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return nullptr;
  return std::unique_ptr<WavWriter>(new WavWriter(f, rate, channels));
}

WavWriter::WavWriter(std::FILE* f, int rate, int channels) : file_(f), rate_(rate), channels_(channels) {
  WriteHeader(0);
}

WavWriter::~WavWriter() { Close(); }

void WavWriter::WriteHeader(uint32_t data_bytes) {
  std::array<uint8_t, 44> h{};
  uint8_t* p = h.data();
  const uint32_t block = static_cast<uint32_t>(channels_) * 2;
  PutTag(p, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the samples.
  Put32(p, 36 + data_bytes);
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, static_cast<uint32_t>(channels_));
  Put32(p, static_cast<uint32_t>(rate_));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 4 = 176400.
  Put32(p, static_cast<uint32_t>(rate_) * block);
  Put16(p, block);
  Put16(p, 16);
  PutTag(p, "data");
  Put32(p, data_bytes);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) ok_ = false;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
  if (!file_ || frames == 0) return;
  static_assert(std::endian::native == std::endian::little, "WAV data is little-endian, written as it is in memory");
  const size_t n = frames * static_cast<size_t>(channels_);
  if (std::fwrite(samples, sizeof(int16_t), n, file_) != n) ok_ = false;
  frames_ += frames;
}

bool WavWriter::Close() {
  // A second call, such as the destructor's after an explicit Close, only repeats the result.
  if (!file_) return ok_;
  const uint64_t bytes = frames_ * static_cast<uint64_t>(channels_) * 2;
  // Keeps 36 + data_bytes within 32 bits; a longer recording gets the largest size that fits both
  // fields.
  const uint64_t limit = std::numeric_limits<uint32_t>::max() - 36;
  if (std::fseek(file_, 0, SEEK_SET) == 0) {
    WriteHeader(static_cast<uint32_t>(bytes > limit ? limit : bytes));
  } else {
    ok_ = false;
  }
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

}  // namespace host
