// Reading a recorded video back for the recording tests: its decoded
// frames (time stamp and checksum, or the raw pictures), its streams'
// lengths and its decoded sound, through ffmpeg and ffprobe.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/record/child_process.h"
#include "host/record/frame_scaler.h"
#include "support/file_bytes.h"
#include "support/png_read.h"
#include "support/run_command.h"

namespace record_test {

// The recording tests need both ffmpeg and ffprobe; without them they skip.
inline bool HaveFfmpeg() { return host::FindProgram("ffmpeg") && host::FindProgram("ffprobe"); }

struct DecodedFrame {
  int64_t pts_us = 0;
  std::string md5;
  bool operator==(const DecodedFrame& o) const { return pts_us == o.pts_us && md5 == o.md5; }
};

inline void PrintTo(const DecodedFrame& f, std::ostream* out) { *out << f.pts_us << " us " << f.md5; }

// Every decoded picture with its time in microseconds.
inline std::vector<DecodedFrame> DecodedFrames(const std::filesystem::path& video) {
  const test::CommandOutcome o = test::RunCommand("ffmpeg -v error -i '" + video.string() +
                                                  "' -map 0:v -fps_mode passthrough -enc_time_base:v 1:1000000 "
                                                  "-f framemd5 - 2>&1");
  std::vector<DecodedFrame> frames;
  std::istringstream lines(o.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (fields.size() == 6) frames.push_back({std::strtoll(fields[2].c_str(), nullptr, 10), fields[5].substr(1)});
  }
  return frames;
}

// What ffmpeg decodes from `video` with `output_options`, as raw bytes (a
// file between, since the bytes hold zeros).
inline std::string Decoded(const std::filesystem::path& video, const std::string& output_options) {
  const std::filesystem::path raw = video.string() + ".raw";
  test::RunCommand("ffmpeg -v error -y -i '" + video.string() + "' " + output_options + " '" + raw.string() + "'");
  std::string bytes = test::FileBytes(raw);
  std::filesystem::remove(raw);
  return bytes;
}

// Decoded picture `n` as the recording's Y'CbCr 4:2:0 planes.
inline std::string DecodedPicture(const std::filesystem::path& video, int n) {
  return Decoded(video, "-vf 'select=eq(n\\," + std::to_string(n) +
                            ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt yuv420p");
}

// A screenshot as the recorder sends it to the encoder at `width`x`height`.
inline std::string ScaledScreenshot(const std::filesystem::path& png, int width, int height) {
  const testing_support::Png shot = testing_support::ReadPng(png);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) pixels.push_back(shot.at(x, y));
  host::FrameScaler scaler(width, height);
  scaler.Scale(pixels.data(), shot.width, shot.height, shot.width);
  return std::string(scaler.output().begin(), scaler.output().end());
}

// A stream's length in seconds ("v:0", "a:0"), or -1.
inline double StreamSeconds(const std::filesystem::path& video, const std::string& stream) {
  const test::CommandOutcome o = test::RunCommand("ffprobe -v error -select_streams " + stream +
                                                  " -show_entries stream=duration -of csv=p=0 '" + video.string() + "'");
  return o.output.empty() ? -1 : std::strtod(o.output.c_str(), nullptr);
}

// The decoded sound as 16-bit stereo samples, as raw bytes.
inline std::string DecodedSound(const std::filesystem::path& video) { return Decoded(video, "-map 0:a -f s16le"); }

}  // namespace record_test
