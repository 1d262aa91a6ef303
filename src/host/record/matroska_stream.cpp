/*
 * Builds the byte stream's headers in memory and returns them, leaving payloads to the caller.
 * Elements nest from the inside out: a child is put into its own buffer first, because PutElement
 * needs the finished body to write its size ahead of it. MatroskaHeader goes first and opens a
 * segment that is never closed, so the clusters from MatroskaBlockHeader can follow one after
 * another without anything being patched later. Nothing is kept between calls.
 */
#include "host/record/matroska_stream.h"

#include <bit>
#include <string>

namespace host {
namespace {

// Element IDs (with their length markers, as they are written).
constexpr uint32_t kEbml = 0x1A45DFA3, kEbmlVersion = 0x4286, kEbmlReadVersion = 0x42F7,
                   kEbmlMaxIdLength = 0x42F2, kEbmlMaxSizeLength = 0x42F3, kDocType = 0x4282,
                   kDocTypeVersion = 0x4287, kDocTypeReadVersion = 0x4285;
constexpr uint32_t kSegment = 0x18538067, kInfo = 0x1549A966, kTimestampScale = 0x2AD7B1, kMuxingApp = 0x4D80,
                   kWritingApp = 0x5741;
constexpr uint32_t kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackUid = 0x73C5,
                   kTrackType = 0x83, kFlagLacing = 0x9C, kDefaultDuration = 0x23E383, kCodecId = 0x86, kVideo = 0xE0, kPixelWidth = 0xB0,
                   kPixelHeight = 0xBA, kColourSpace = 0x2EB524, kAudio = 0xE1, kSamplingFrequency = 0xB5,
                   kChannels = 0x9F, kBitDepth = 0x6264;
constexpr uint32_t kCluster = 0x1F43B675, kClusterTimestamp = 0xE7, kSimpleBlock = 0xA3;

// Equal to one microsecond, so time_us goes into a cluster's timestamp unscaled.
constexpr uint64_t kNanosecondsPerTick = 1000;  // block times in microseconds
// Set on every block, since an uncompressed picture or a run of PCM samples decodes without the
// ones before it.
constexpr uint8_t kKeyFrame = 0x80;
// In EBML a size whose value bits are all ones means unknown. PutSize writes its own 0x01 and
// takes the lower seven bytes, so this comes out as 01 followed by seven FF.
constexpr uint64_t kUnknownSize = 0x01FFFFFFFFFFFFFF;

using Bytes = std::vector<uint8_t>;

// Writes the ID high byte first and skips leading zero bytes, as its length is already coded in
// its first byte: 0xAE takes one byte, 0x4286 becomes 42 86.
void PutId(Bytes& b, uint32_t id) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if ((id >> shift) != 0 || shift == 0) b.push_back(static_cast<uint8_t>(id >> shift));
  }
}

// Element sizes always take eight bytes: simple, and every size fits.
void PutSize(Bytes& b, uint64_t size) {
  // The marker of an eight-byte size: seven bytes of value follow, high byte first.
  b.push_back(0x01);
  for (int shift = 48; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(size >> shift));
}

void PutElement(Bytes& b, uint32_t id, const Bytes& body) {
  PutId(b, id);
  PutSize(b, body.size());
  b.insert(b.end(), body.begin(), body.end());
}

// Takes the fewest big-endian bytes that hold the value, and one byte for zero: 255 is FF, 256 is
// 01 00. The count stops at eight, which also keeps the shift below 64.
void PutUint(Bytes& b, uint32_t id, uint64_t value) {
  Bytes body;
  int bytes = 1;
  while (bytes < 8 && (value >> (8 * bytes)) != 0) ++bytes;
  for (int i = bytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
  PutElement(b, id, body);
}

// Writes the double's eight IEEE bytes, high byte first whatever the host's byte order.
void PutFloat(Bytes& b, uint32_t id, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  Bytes body;
  for (int i = 7; i >= 0; --i) body.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  PutElement(b, id, body);
}

void PutString(Bytes& b, uint32_t id, const std::string& s) { PutElement(b, id, Bytes(s.begin(), s.end())); }

// Low byte first, unlike the integers above: FourCc keeps its first character in the low byte, so
// the four characters land in the stream in reading order.
void PutRaw(Bytes& b, uint32_t id, uint32_t little_endian) {
  PutElement(b, id, Bytes{static_cast<uint8_t>(little_endian), static_cast<uint8_t>(little_endian >> 8),
                          static_cast<uint8_t>(little_endian >> 16), static_cast<uint8_t>(little_endian >> 24)});
}

// A track entry's opening fields: its number (also its UID), its type
// (1 video, 2 audio), no lacing, and its codec.
Bytes TrackEntryStart(uint64_t number, uint64_t type, const std::string& codec) {
  Bytes entry;
  PutUint(entry, kTrackNumber, number);
  PutUint(entry, kTrackUid, number);
  PutUint(entry, kTrackType, type);
  PutUint(entry, kFlagLacing, 0);
  PutString(entry, kCodecId, codec);
  return entry;
}

}  // namespace

std::vector<uint8_t> MatroskaHeader(const MatroskaTracks& tracks) {
  Bytes out;
  Bytes ebml;
  PutUint(ebml, kEbmlVersion, 1);
  PutUint(ebml, kEbmlReadVersion, 1);
  PutUint(ebml, kEbmlMaxIdLength, 4);
  PutUint(ebml, kEbmlMaxSizeLength, 8);
  PutString(ebml, kDocType, "matroska");
  PutUint(ebml, kDocTypeVersion, 4);
  PutUint(ebml, kDocTypeReadVersion, 2);
  PutElement(out, kEbml, ebml);

  // Only the ID and size are written here, not a whole element: what follows, up to the end of the
  // stream, is the segment's content.
  PutId(out, kSegment);
  PutSize(out, kUnknownSize);

  Bytes info;
  PutUint(info, kTimestampScale, kNanosecondsPerTick);
  PutString(info, kMuxingApp, "beatflash");
  PutString(info, kWritingApp, "beatflash");
  PutElement(out, kInfo, info);

  Bytes all_tracks;
  Bytes video_entry = TrackEntryStart(kMatroskaVideoTrack, 1, "V_UNCOMPRESSED"), video;
  // Left out when zero, so that no frame length is declared instead of one of zero.
  if (tracks.video_frame_ns) PutUint(video_entry, kDefaultDuration, tracks.video_frame_ns);
  PutUint(video, kPixelWidth, static_cast<uint64_t>(tracks.video_width));
  PutUint(video, kPixelHeight, static_cast<uint64_t>(tracks.video_height));
  PutRaw(video, kColourSpace, tracks.video_fourcc);
  PutElement(video_entry, kVideo, video);
  PutElement(all_tracks, kTrackEntry, video_entry);
  if (tracks.audio_rate > 0) {
    Bytes audio_entry = TrackEntryStart(kMatroskaAudioTrack, 2, "A_PCM/INT/LIT"), audio;
    PutFloat(audio, kSamplingFrequency, tracks.audio_rate);
    PutUint(audio, kChannels, 2);
    PutUint(audio, kBitDepth, 16);
    PutElement(audio_entry, kAudio, audio);
    PutElement(all_tracks, kTrackEntry, audio_entry);
  }
  PutElement(out, kTracks, all_tracks);
  return out;
}

std::vector<uint8_t> MatroskaBlockHeader(uint64_t track, uint64_t time_us, size_t payload_size) {
  Bytes timestamp;
  PutUint(timestamp, kClusterTimestamp, time_us);
  Bytes block;
  PutId(block, kSimpleBlock);
  // The 4 counts the track byte, the two time bytes and the flags byte pushed below; the payload
  // comes after them inside the same block.
  PutSize(block, payload_size + 4);
  // Fits tracks 1 to 126 only; track 1 becomes 0x81, track 2 0x82.
  block.push_back(static_cast<uint8_t>(0x80 | track));  // the track number as a one-byte vint
  block.push_back(0);                                   // time offset from the cluster's: none
  block.push_back(0);
  block.push_back(kKeyFrame);
  Bytes out;
  PutId(out, kCluster);
  // Counts the payload although it isn't in the returned bytes, so the caller must send exactly
  // payload_size bytes next or the reader loses its place. With time 0 and 100 payload bytes: 10
  // for the timestamp, 13 for the block's start and 100 make 123.
  PutSize(out, timestamp.size() + block.size() + payload_size);
  out.insert(out.end(), timestamp.begin(), timestamp.end());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

}  // namespace host
