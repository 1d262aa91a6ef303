/*
 * Checks a finished video by walking its container structure, without decoding anything.
 * IncompleteVideo rules out a missing, empty or unreadable file, then hands the open stream and
 * the file's size to the check for its container. Both checks read headers through Read at
 * absolute offsets and compare the declared sizes with the real one.
 */
#include "host/record/video_file_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace host {
namespace {

uint64_t BigEndian(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Clearing first matters because a read past the end leaves the stream failed, and later seeks
// would then fail too.
bool Read(std::ifstream& in, uint64_t at, uint8_t* out, int n) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out), n));
}

Problem IncompleteMp4(std::ifstream& in, uint64_t size) {
  bool index = false, data = false;
  uint64_t at = 0;
  while (at < size) {
    uint8_t head[16];
    if (size - at < 8 || !Read(in, at, head, 8)) return "is cut short";
    uint64_t box = BigEndian(head, 4);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    // A 32-bit size of 1 means the real size follows the type as 64 bits, making the header 16
    // bytes.
    if (box == 1) {
      if (size - at < 16 || !Read(in, at + 8, head + 8, 8)) return "is cut short";
      box = BigEndian(head + 8, 8);
    } else if (box == 0) {
      box = size - at;  // the last box runs to the end of the file
    }
    // A size below 8 could stall the walk, and comparing with what remains, not adding to `at`,
    // avoids overflow and keeps `at` within `size`.
    if (box < 8 || box > size - at) return "is cut short";
    if (at == 0 && type != "ftyp") return "is not an MP4 file";
    index |= type == "moov";
    data |= type == "mdat";
    at += box;
  }
  if (!index) return "has no index (its end was never written)";
  if (!data) return "holds no video data";
  return std::nullopt;
}

// An EBML element's ID and size at `at`; false past the end of the file.
struct Element {
  uint64_t id = 0;
  uint64_t size = 0;
  bool size_known = true;
  uint64_t data = 0;  // where its content starts
};

// The leading zero bits of the first byte give the length, so rejecting 0 bounds it at 8. Bytes 40
// 02 have length 2 and marker 0x4000: the value is 0x4002 with the marker kept, 2 without. A lone
// FF gives 0x7F, all ones, which marks an unknown size. `at` advances only on success.
bool ReadVint(std::ifstream& in, uint64_t& at, bool keep_marker, uint64_t& value, bool* all_ones) {
  uint8_t first = 0;
  if (!Read(in, at, &first, 1) || first == 0) return false;
  int length = 1;
  while (!(first & (0x80 >> (length - 1)))) ++length;
  uint8_t bytes[8] = {first};
  if (length > 1 && !Read(in, at + 1, bytes + 1, length - 1)) return false;
  value = BigEndian(bytes, length);
  const uint64_t marker = uint64_t{1} << (7 * length);
  if (!keep_marker) value &= marker - 1;
  if (all_ones) *all_ones = value == marker - 1;
  at += static_cast<uint64_t>(length);
  return true;
}

bool ReadElement(std::ifstream& in, uint64_t at, Element& e) {
  bool unknown = false;
  if (!ReadVint(in, at, true, e.id, nullptr) || !ReadVint(in, at, false, e.size, &unknown)) return false;
  e.size_known = !unknown;
  e.data = at;
  return true;
}

Problem IncompleteMatroska(std::ifstream& in, uint64_t size) {
  constexpr uint64_t kEbml = 0x1A45DFA3, kSegment = 0x18538067;
  Element header, segment;
  if (!ReadElement(in, 0, header) || header.id != kEbml || !header.size_known) return "is not a Matroska file";
  if (!ReadElement(in, header.data + header.size, segment) || segment.id != kSegment) return "is cut short";
  if (!segment.size_known) return "has no end (its size was never written)";
  // The match is exact, so bytes after the segment fail as well.
  if (segment.data + segment.size != size) return "is cut short";
  return std::nullopt;
}

}  // namespace

std::optional<VideoContainer> ContainerForName(const std::filesystem::path& file) {
  std::string ending = file.extension().string();
  // Taking unsigned char keeps negative characters out of tolower, where they are undefined.
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ending == ".mp4") return VideoContainer::kMp4;
  if (ending == ".mkv") return VideoContainer::kMatroska;
  return std::nullopt;
}

Problem IncompleteVideo(const std::filesystem::path& file, VideoContainer container) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return "is missing";
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return "is empty";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be read back";
  return container == VideoContainer::kMp4 ? IncompleteMp4(in, size) : IncompleteMatroska(in, size);
}

}  // namespace host
