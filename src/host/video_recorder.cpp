#include "host/video_recorder.h"

#include "host/matroska_stream.h"
#include "host/stop_request.h"

namespace host {
namespace {

constexpr uint32_t kPixelLayout = FourCc('I', '4', '2', '0');  // planar Y'CbCr 4:2:0, ffmpeg's yuv420p

// The encoder's settings: a visually lossless quality for sharp pixel art,
// and a speed that keeps up with a headless run on a few cores.
constexpr const char* kPreset = "fast";
constexpr const char* kQuality = "18";
// A ceiling for the stretches of noise-like pictures, which at full quality
// would take most of the file; everything else stays well below it.
constexpr const char* kMaxBitRate = "24M";
constexpr const char* kRateBuffer = "48M";
constexpr const char* kSoundBitRate = "192k";
// How far the writer may fall behind the emulation, in frames.
constexpr size_t kQueuedFrames = 6;
// After a stop request, ffmpeg is given up when it has read and written
// nothing for this long (stopped, blocked on something that does not come,
// or spinning), so that the request ends the run within a second. A working
// ffmpeg finishing its file keeps reading and writing and is waited for.
constexpr std::chrono::milliseconds kHelperStall{500};

}  // namespace

std::vector<std::string> FfmpegArguments(const RecordSettings& s) {
  std::vector<std::string> a = {s.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
                                "-f", "matroska", "-i", "pipe:0", "-map", "0:v:0"};
  if (s.audio_rate > 0) a.insert(a.end(), {"-map", "0:a:0"});
  a.insert(a.end(), {// The frames arrive at their final size in the encoder's own form (BT.709,
                     // video range, which players assume at this size), and the file says so.
                     "-pix_fmt", "yuv420p", "-c:v", "libx264",
                     "-preset", kPreset, "-crf", kQuality, "-maxrate", kMaxBitRate, "-bufsize", kRateBuffer, "-colorspace", "bt709", "-color_primaries", "bt709",
                     "-color_trc", "bt709", "-color_range", "tv",
                     // Every frame keeps its own time, to the microsecond: no frames dropped or
                     // repeated, and no rounding to a frame rate ffmpeg guessed from the first frames.
                     "-fps_mode", "passthrough", "-enc_time_base:v", "1:1000000"});
  if (s.audio_rate > 0) a.insert(a.end(), {"-c:a", "aac", "-b:a", kSoundBitRate});
  // "file:" keeps a name with a colon or a leading dash from being read as
  // a protocol or an option.
  if (s.container == VideoContainer::kMp4) {
    a.insert(a.end(), {"-movflags", "+faststart", "-f", "mp4"});
  } else {
    a.insert(a.end(), {"-f", "matroska"});
  }
  a.insert(a.end(), {"-y", "file:" + s.file.string()});
  return a;
}

VideoRecorder::VideoRecorder(const RecordSettings& settings)
    : settings_(settings), scaler_(settings.width, settings.height) {}

Problem VideoRecorder::Start() {
  if (!FindProgram(settings_.ffmpeg))
    return "--record needs " + settings_.ffmpeg + ", which was not found: install the ffmpeg package (sudo apt-get install ffmpeg)";
  if (Problem p = ffmpeg_.Start(FfmpegArguments(settings_))) return p;
  writer_ = std::make_unique<BackgroundWriter>([this](const void* data, size_t size) { return ffmpeg_.Write(data, size); },
                                               kQueuedFrames * scaler_.output().size(), [this] { HelperAlive(); });
  writer_->Push(MatroskaHeader({settings_.width, settings_.height, kPixelLayout, settings_.audio_rate}));
  return std::nullopt;
}

bool VideoRecorder::HelperAlive() {
  if (helper_killed_) return false;
  const auto now = std::chrono::steady_clock::now();
  const uint64_t activity = ffmpeg_.Activity();
  if (!StopSignalReceived() || activity != helper_activity_) {
    helper_activity_ = activity;
    helper_active_at_ = now;
    return true;
  }
  if (now - helper_active_at_ < kHelperStall) return true;
  ffmpeg_.Kill();  // its pipe breaks, so the writer's wait ends too
  helper_killed_ = true;
  return false;
}

void VideoRecorder::WriteBlock(uint64_t track, uint64_t time_us, const void* data, size_t size) {
  if (!writer_ || helper_killed_) return;
  std::vector<uint8_t> block = writer_->TakeBuffer();
  const std::vector<uint8_t> head = MatroskaBlockHeader(track, time_us, size);
  block.insert(block.end(), head.begin(), head.end());
  const auto* bytes = static_cast<const uint8_t*>(data);
  block.insert(block.end(), bytes, bytes + size);
  writer_->Push(std::move(block));  // a failure shows when the recording is finished
}

void VideoRecorder::WritePendingSound() {
  if (sound_.empty() || settings_.audio_rate <= 0) return;
  WriteBlock(kMatroskaAudioTrack, AudioStamp(sound_frames_written_, settings_.audio_rate), sound_.data(),
             sound_.size() * sizeof(int16_t));
  sound_frames_written_ += sound_.size() / 2;
  sound_.clear();
}

void VideoRecorder::AddFrame(const uint32_t* pixels, int width, int height, int pitch, machine::Time shown_at) {
  WritePendingSound();
  const std::optional<uint64_t> stamp = video_.Stamp(shown_at);
  if (!stamp || helper_killed_ || (writer_ && writer_->failed())) return;
  scaler_.Scale(pixels, width, height, pitch);
  const std::vector<uint8_t>& out = scaler_.output();
  WriteBlock(kMatroskaVideoTrack, *stamp, out.data(), out.size());
}

void VideoRecorder::AddSound(const int16_t* left_right, size_t frames) {
  if (settings_.audio_rate <= 0) return;
  sound_.insert(sound_.end(), left_right, left_right + 2 * frames);
}

Problem VideoRecorder::Finish(machine::Time end) {
  if (!ffmpeg_.running()) return std::nullopt;
  WritePendingSound();
  // The MP4 gives its last frame no time of its own: a copy of the last
  // picture stamped at the end of the run makes the picture last exactly as
  // long as the run. A run that ended before its first frame gets a black one.
  const std::vector<uint8_t>& out = scaler_.output();
  if (video_.frames() == 0 && video_.Stamp(0)) WriteBlock(kMatroskaVideoTrack, 0, out.data(), out.size());
  const uint64_t end_us = UnitsToMicroseconds(end);
  if (video_.StampMicroseconds(end_us)) WriteBlock(kMatroskaVideoTrack, end_us, out.data(), out.size());
  const bool broken = !writer_->Close();
  const int code = ffmpeg_.Finish([this] { return HelperAlive(); });
  const std::string recording = "the recording '" + settings_.file.string() + "'";
  if (helper_killed_) return settings_.ffmpeg + " did not respond after the stop request and was ended: " + recording + " is not complete";
  if (code != 0 || broken)
    return settings_.ffmpeg + " stopped with exit code " + std::to_string(code) + ": " + recording + " is not complete";
  if (Problem wrong = IncompleteVideo(settings_.file, settings_.container))
    return settings_.ffmpeg + " reported success, but " + recording + " " + *wrong;
  return std::nullopt;
}

}  // namespace host
