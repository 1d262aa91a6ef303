// --record FILE: the show as H.264/AAC in an MP4 or Matroska file, encoded
// by Debian's ffmpeg while the show runs.
//
// The recorder scales each frame sharply to the recording's size and sends
// it, with the sound, to an ffmpeg child through a pipe as a Matroska
// stream (matroska_stream.h) whose blocks carry the virtual time of every
// frame and sound block. ffmpeg keeps those times (a variable-frame-rate
// MP4), so the picture stays in step with the sound across the display's
// rate changes, with no temporary files and no pass after the show.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/record/background_writer.h"
#include "host/record/child_process.h"
#include "host/record/frame_scaler.h"
#include "host/cli/problem.h"
#include "host/record/record_timeline.h"
#include "host/record/video_file_check.h"
#include "machine/time.h"

namespace host {

// How the video is encoded: `standard` as fast as the picture allows,
// `high` a slower encoding and about twice the file for the noise-like parts.
enum class RecordQuality { kStandard, kHigh };

struct RecordSettings {
  std::filesystem::path file;
  VideoContainer container = VideoContainer::kMp4;
  int width = 1440;
  int height = 1080;
  int aspect_width = 4, aspect_height = 3;  // the shape of the picture in the video
  RecordQuality quality = RecordQuality::kStandard;
  player::Look look = player::kDefaultLook;  // how the picture is enlarged
  int audio_rate = 0;  // frames a second of the sound; 0 records no sound
  std::string ffmpeg = "ffmpeg";
  // Where the recording starts in the run: its video and sound start there.
  machine::Time origin = 0;
  int fps = 0;  // a constant frame rate (AddRateFrame), or 0
  // One stretch of a recording encoded side by side: a NUT file of the
  // video alone (microsecond stamps kept exactly), to be joined.
  bool stretch_file = false;
  int threads = 0;  // the encoder's threads; 0 for the quality's own figure
};

// The ffmpeg command line for `settings` (the program name first).
std::vector<std::string> FfmpegArguments(const RecordSettings& settings);
// The end of it: the container and the file.
std::vector<std::string> OutputArguments(const RecordSettings& settings);
// The sound's bit rate in AAC.
constexpr const char* kRecordSoundBitRate = "192k";

class VideoRecorder {
 public:
  explicit VideoRecorder(const RecordSettings& settings);

  // Starts ffmpeg; a problem when it is missing or does not start.
  Problem Start();
  // The display's refresh rate, before the first frame: the usual length
  // of a frame the video declares (which sets the last picture's length
  // when repeated pictures are left out).
  void SetNominalFrameRate(double hz) { nominal_hz_ = hz; }
  // A frame of 0x00RRGGBB pixels whose scan began at `shown_at`.
  void AddFrame(const uint32_t* pixels, int width, int height, int pitch, machine::Time shown_at);
  // A stretch that continues a recording (split_recording.h): `pixels` is
  // the picture on screen before it. The frames that repeat it are left out
  // as the whole recording leaves them out, and the video's time 0 is the
  // first picture that differs, so that the join holds no doubled frame.
  void ContinueFrom(const uint32_t* pixels, int width, int height, int pitch);
  // When the video's first picture began (its time 0), once there is one.
  std::optional<machine::Time> first_picture_at() const { return first_picture_at_; }
  // Frame `index` of a constant-rate video (settings.fps), sent even when
  // it repeats the one before.
  void AddRateFrame(const uint32_t* pixels, int width, int height, int pitch, uint64_t index);
  // Stereo sound that follows what was added before: `frames` left/right pairs.
  void AddSound(const int16_t* left_right, size_t frames);
  // Ends the stream at `end` (the run's last virtual time) and waits for
  // ffmpeg to finish the file. The last picture stays up to the end, or,
  // with `open_end` (a stretch the next one follows), the video ends with
  // it. A problem when the file is not there and complete.
  Problem Finish(machine::Time end, bool open_end = false);

  // The frames of the show in the video, a repeated picture included; the
  // pictures sent are fewer by the repeats.
  uint64_t frames() const { return video_.frames() + repeated_frames_; }

 private:
  void WriteHeader();  // before the first block, once
  void WriteBlock(uint64_t track, uint64_t time_us, const void* data, size_t size);
  void WritePendingSound();
  // Asked while the run waits for ffmpeg: false (and ffmpeg killed) once a
  // stop was asked for and ffmpeg has done nothing for a while.
  bool HelperAlive();

  RecordSettings settings_;
  ChildProcess ffmpeg_;
  std::unique_ptr<BackgroundWriter> writer_;  // into ffmpeg_, declared after it
  FrameScaler scaler_;
  VideoTimeline video_;
  std::vector<int16_t> sound_;  // added since the last block
  uint64_t sound_frames_written_ = 0;
  uint64_t sound_frames_to_skip_ = 0;  // the run's sound before the origin
  uint64_t repeated_frames_ = 0;
  double nominal_hz_ = 0;
  bool header_written_ = false;
  bool continued_ = false;  // ContinueFrom
  std::optional<machine::Time> first_picture_at_;
  // The times of the latest two repeats left out since the last picture sent.
  std::array<std::optional<machine::Time>, 2> latest_repeats_;
  // The stall watch: ffmpeg's last activity figure and when it last changed.
  uint64_t helper_activity_ = 0;
  std::chrono::steady_clock::time_point helper_active_at_{};
  bool helper_killed_ = false;
};

}  // namespace host
