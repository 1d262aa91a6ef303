#include "host/audio/wav_writer.h"

#include <array>
#include <bit>
#include <limits>

namespace host {
namespace {

constexpr uint32_t kHeaderBytes = 44;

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

std::array<uint8_t, kHeaderBytes> Header(int rate, int channels, uint32_t data_bytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  uint8_t* p = h.data();
  const uint32_t block = static_cast<uint32_t>(channels) * 2;
  const bool streaming = data_bytes == WavWriter::kStreamingSize;
  PutTag(p, "RIFF");
  Put32(p, streaming ? WavWriter::kStreamingSize : kHeaderBytes - 8 + data_bytes);
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, static_cast<uint32_t>(channels));
  Put32(p, static_cast<uint32_t>(rate));
  Put32(p, static_cast<uint32_t>(rate) * block);
  Put16(p, block);
  Put16(p, 16);
  PutTag(p, "data");
  Put32(p, data_bytes);
  return h;
}

}  // namespace

WavWriter::~WavWriter() {
  if (file_.is_open()) Close();
}

Problem WavWriter::Open(const std::filesystem::path& file) {
  if (Problem p = file_.Open(file, "--wav")) return p;
  const auto h = Header(rate_, channels_, file_.regular() ? 0 : kStreamingSize);
  file_.Write(h.data(), h.size());
  return std::nullopt;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
  if (frames == 0) return;
  static_assert(std::endian::native == std::endian::little, "WAV data is little-endian, written as it is in memory");
  file_.Write(samples, frames * static_cast<size_t>(channels_) * sizeof(int16_t));
  frames_ += frames;
}

Problem WavWriter::Close() {
  if (!file_.is_open()) return file_.Failure();
  file_.Flush();
  if (file_.regular()) {
    // The whole frames that reached the file, whatever stopped the rest.
    const uint64_t block = static_cast<uint64_t>(channels_) * 2;
    const uint64_t limit = (std::numeric_limits<uint32_t>::max() - kHeaderBytes) / block * block;
    const uint64_t on_disk = file_.bytes_written() > kHeaderBytes ? file_.bytes_written() - kHeaderBytes : 0;
    uint64_t data = on_disk / block * block;
    if (data > limit) data = limit;  // past 4 GB the header can only say its largest size
    if (file_.bytes_written() >= kHeaderBytes) {
      if (data != on_disk && data < limit) file_.Truncate(kHeaderBytes + data);
      const auto h = Header(rate_, channels_, static_cast<uint32_t>(data));
      file_.WriteAt(0, h.data(), h.size());
    }
  }
  return file_.Close();
}

}  // namespace host
