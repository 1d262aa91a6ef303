#include "host/audio/wav_writer.h"

#include <array>
#include <bit>

#include "host/cli/range_text.h"

namespace host {
namespace {

constexpr uint32_t kHeaderBytes = 44;
// How much sound may go out before the header's sizes are brought up to
// date: a run killed at any moment leaves a file that says what it holds,
// less at most this much.
constexpr uint64_t kSizesEvery = 64 * 1024;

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

WavWriter::WavWriter(int rate, int channels, uint64_t largest_data)
    : rate_(rate), channels_(channels), largest_data_(largest_data / BlockBytes() * BlockBytes()) {}

WavWriter::~WavWriter() {
  if (file_.is_open()) Close();
}

Problem WavWriter::Open(const std::filesystem::path& file) {
  if (Problem p = file_.Open(file, "--wav")) return p;
  path_ = file;
  const auto h = Header(rate_, channels_, file_.regular() ? 0 : kStreamingSize);
  // Held until the first sound: a run refused before it starts leaves an
  // existing file as it was.
  file_.Write(h.data(), h.size());
  return std::nullopt;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
  if (frames == 0 || full_) return;
  static_assert(std::endian::native == std::endian::little, "WAV data is little-endian, written as it is in memory");
  // A regular file's header counts its data in 32 bits: past that the
  // sound is left out, and Close says so.
  if (file_.regular() && (frames_ + frames) * BlockBytes() > largest_data_) {
    frames = static_cast<size_t>(largest_data_ / BlockBytes() - frames_);
    full_ = true;
  }
  file_.Write(samples, frames * BlockBytes());
  frames_ += frames;
  // The first sound goes out at once with its header, so the file is a WAV
  // from then on.
  if (file_.regular() && (sized_data_ == 0 || frames_ * BlockBytes() - sized_data_ >= kSizesEvery)) UpdateSizes();
}

uint64_t WavWriter::WholeFramesOnDisk() const {
  const uint64_t on_disk = file_.bytes_written() > kHeaderBytes ? file_.bytes_written() - kHeaderBytes : 0;
  return on_disk / BlockBytes() * BlockBytes();
}

void WavWriter::UpdateSizes() {
  // After a failed write the frames that did reach the file still count.
  file_.Flush();
  if (file_.bytes_written() < kHeaderBytes) return;
  sized_data_ = WholeFramesOnDisk();
  const auto h = Header(rate_, channels_, static_cast<uint32_t>(sized_data_));
  file_.WriteAt(0, h.data(), h.size());
}

Problem WavWriter::Close() {
  if (!file_.is_open()) return file_.Failure();
  if (file_.regular()) {
    // The whole frames that reached the file, whatever stopped the rest.
    UpdateSizes();
    const uint64_t on_disk = file_.bytes_written() > kHeaderBytes ? file_.bytes_written() - kHeaderBytes : 0;
    if (file_.bytes_written() >= kHeaderBytes && sized_data_ != on_disk) file_.Truncate(kHeaderBytes + sized_data_);
  }
  if (Problem p = file_.Close()) return p;
  if (full_)
    return "--wav '" + ShownPath(path_) + "' is as long as a WAV file can be (4 GB); the sound after " +
           ShowTimeText(static_cast<double>(frames_) / rate_) + " is not in it";
  return std::nullopt;
}

}  // namespace host
