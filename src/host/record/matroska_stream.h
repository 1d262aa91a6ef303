// A Matroska stream as ffmpeg reads it from a pipe: one uncompressed video
// track and one 16-bit PCM stereo track, every block stamped in microseconds.
//
// The recorder hands ffmpeg one stream that carries its own timestamps, so
// the picture keeps the virtual time of each frame across display-rate
// changes and sound and picture share one timeline. Only what a live stream
// needs is written: no seek head, no cues, a segment of unknown size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct MatroskaTracks {
  int video_width = 0;
  int video_height = 0;
  uint32_t video_fourcc = 0;  // the raw pixel layout (ffmpeg's raw fourcc)
  int audio_rate = 0;         // frames a second; 0 for no sound track
  // A frame's usual length, 0 for none: what a player takes the frame rate
  // to be, and how long it shows the last picture.
  uint64_t video_frame_ns = 0;
};

constexpr uint64_t kMatroskaVideoTrack = 1;
constexpr uint64_t kMatroskaAudioTrack = 2;

// The EBML header, the segment start and the track descriptions.
std::vector<uint8_t> MatroskaHeader(const MatroskaTracks& tracks);
// A cluster holding one block of `track` at `time_us`; the block's
// `payload_size` bytes follow it in the stream. One cluster a block keeps
// the writer stateless and the payload uncopied; it costs some 30 bytes.
std::vector<uint8_t> MatroskaBlockHeader(uint64_t track, uint64_t time_us, size_t payload_size);

// A fourcc as ffmpeg's raw video tags spell it.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

}  // namespace host
