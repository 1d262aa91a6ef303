#include "host/record/video_recorder.h"

#include <algorithm>
#include <cstdlib>

#include "host/record/matroska_stream.h"
#include "host/run/stop_request.h"

namespace host {
namespace {

constexpr uint32_t kPixelLayout = FourCc('I', '4', '2', '0');  // planar Y'CbCr 4:2:0, ffmpeg's yuv420p

// The encoder's settings, chosen by measurement against lossless pictures
// of the same run. On the show's hardest stretch (20-40 s: noise and
// formula parts that change every pixel every frame, where the bit-rate
// ceiling binds) `standard` ("faster" with the sub-pixel search of
// "medium") reaches an SSIM of 0.832, as "fast" at quality 18 did, in a
// file a little smaller; the still parts stay visually lossless (SSIM
// 0.9996). Twelve frame threads with a lookahead of 10 frames encode the
// whole show about a third faster than eight threads with a lookahead of
// 20, at the same SSIM, and keep ffmpeg near 390 MB at 1440x1080 (a longer
// lookahead with twelve threads goes past 400 MB). `high` gives the
// noise-like parts twice the bits and a slower search (SSIM 0.923 there,
// about twice the file) with eight threads, for the same memory.
struct EncoderSettings {
  const char* preset;
  const char* tune;          // x264's tuning, or "" for none
  const char* quality;       // constant rate factor
  const char* max_bit_rate;  // the ceiling for the noise-like stretches
  const char* rate_buffer;
  const char* params;        // x264's own parameters beyond the preset
  const char* threads;       // frame threads: speed against ffmpeg's memory
};
constexpr EncoderSettings kStandardEncoding{"faster", "", "19", "24M", "48M", "subme=7:rc-lookahead=10", "12"};
constexpr EncoderSettings kHighEncoding{"medium", "ssim", "16", "48M", "96M", "rc-lookahead=20", "8"};
// For the tests only: BEATFLASH_TEST_LOSSLESS=1 in the environment encodes
// losslessly and fast, so that decoded frames can be compared exactly.
bool LosslessForTests() {
  const char* v = std::getenv("BEATFLASH_TEST_LOSSLESS");
  return v && *v && *v != '0';
}
// How far the writer may fall behind the emulation, in frames.
constexpr size_t kQueuedFrames = 6;
// After a stop request, ffmpeg is given up when it has read and written
// nothing for this long (stopped, blocked on something that does not come,
// or spinning), so that the request ends the run within a second. A working
// ffmpeg finishing its file keeps reading and writing and is waited for.
constexpr std::chrono::milliseconds kHelperStall{500};

}  // namespace

std::vector<std::string> OutputArguments(const RecordSettings& s) {
  // "file:" keeps a name with a colon or a leading dash from being read as
  // a protocol or an option.
  const std::string file = "file:" + s.file.string();
  if (s.stretch_file) return {"-f", "nut", "-y", file};
  if (s.container == VideoContainer::kMp4) return {"-movflags", "+faststart", "-f", "mp4", "-y", file};
  return {"-f", "matroska", "-y", file};
}

std::vector<std::string> FfmpegArguments(const RecordSettings& s) {
  std::vector<std::string> a = {s.ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
                                "-f", "matroska", "-i", "pipe:0", "-map", "0:v:0"};
  if (s.audio_rate > 0) a.insert(a.end(), {"-map", "0:a:0"});
  const EncoderSettings& e = s.quality == RecordQuality::kHigh ? kHighEncoding : kStandardEncoding;
  const std::string threads = s.threads > 0 ? std::to_string(s.threads) : e.threads;
  // The frames arrive at their final size in the encoder's own form (BT.709,
  // video range, which players assume at this size), and the file says so.
  a.insert(a.end(), {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-threads", threads});
  if (LosslessForTests()) {
    a.insert(a.end(), {"-preset", "ultrafast", "-qp", "0"});
  } else {
    a.insert(a.end(), {"-preset", e.preset, "-crf", e.quality, "-maxrate", e.max_bit_rate, "-bufsize", e.rate_buffer,
                       "-x264-params", e.params});
    if (*e.tune) a.insert(a.end(), {"-tune", e.tune});
  }
  a.insert(a.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
  if (s.fps > 0) {
    // Frame n arrives at n / rate: a constant rate, nothing dropped or repeated.
    a.insert(a.end(), {"-fps_mode", "cfr", "-r", std::to_string(s.fps)});
  } else {
    // Every frame keeps its own time, to the microsecond: no frames dropped or
    // repeated, and no rounding to a frame rate ffmpeg guessed from the first frames.
    a.insert(a.end(), {"-fps_mode", "passthrough", "-enc_time_base:v", "1:1000000"});
  }
  if (s.audio_rate > 0) a.insert(a.end(), {"-c:a", "aac", "-b:a", kRecordSoundBitRate});
  const std::vector<std::string> output = OutputArguments(s);
  a.insert(a.end(), output.begin(), output.end());
  return a;
}

VideoRecorder::VideoRecorder(const RecordSettings& settings)
    : settings_(settings),
      scaler_(settings.width, settings.height, settings.look, settings.aspect_width, settings.aspect_height) {
  video_.SetOrigin(settings.origin);
  // The video starts with the sound of its first moment.
  if (settings.audio_rate > 0) sound_frames_to_skip_ = SoundFramesBefore(settings.origin, settings.audio_rate);
}

Problem VideoRecorder::Start() {
  if (!FindProgram(settings_.ffmpeg))
    return "--record needs " + settings_.ffmpeg + ", which was not found: install the ffmpeg package (sudo apt-get install ffmpeg)";
  // A stretch's encoder goes with its process when the recording is given up.
  if (Problem p = ffmpeg_.Start(FfmpegArguments(settings_), !settings_.stretch_file)) return p;
  writer_ = std::make_unique<BackgroundWriter>([this](const void* data, size_t size) { return ffmpeg_.Write(data, size); },
                                               kQueuedFrames * scaler_.output().size(), [this] { HelperAlive(); });
  return std::nullopt;  // the stream's header goes with the first block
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

void VideoRecorder::WriteHeader() {
  if (header_written_ || !writer_) return;
  MatroskaTracks tracks{settings_.width, settings_.height, kPixelLayout, settings_.audio_rate};
  if (nominal_hz_ > 0) tracks.video_frame_ns = static_cast<uint64_t>(1e9 / nominal_hz_ + 0.5);
  writer_->Push(MatroskaHeader(tracks));
  header_written_ = true;
}

void VideoRecorder::WriteBlock(uint64_t track, uint64_t time_us, const void* data, size_t size) {
  if (!writer_ || helper_killed_) return;
  WriteHeader();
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
  // A picture the same as the one before is not sent: the one before stays
  // up until the next that differs, which keeps its own time (the first
  // picture always goes). Nothing is scaled once the stream has failed.
  const bool failed = helper_killed_ || (writer_ && writer_->failed());
  const bool changed = !failed && scaler_.Scale(pixels, width, height, pitch);
  const bool first = video_.frames() == 0;
  if (!failed && !changed && (!first || continued_)) {
    if (!first) ++repeated_frames_;
    latest_repeats_[0] = latest_repeats_[1];
    latest_repeats_[1] = shown_at;
    return;
  }
  latest_repeats_ = {};
  if (first) {
    if (continued_) video_.SetOrigin(shown_at);
    first_picture_at_ = shown_at;
  }
  const std::optional<uint64_t> stamp = video_.Stamp(shown_at);
  if (!stamp || failed) return;
  const std::vector<uint8_t>& out = scaler_.output();
  WriteBlock(kMatroskaVideoTrack, *stamp, out.data(), out.size());
}

void VideoRecorder::ContinueFrom(const uint32_t* pixels, int width, int height, int pitch) {
  scaler_.Scale(pixels, width, height, pitch);
  continued_ = true;
}

void VideoRecorder::AddRateFrame(const uint32_t* pixels, int width, int height, int pitch, uint64_t index) {
  WritePendingSound();
  const bool failed = helper_killed_ || (writer_ && writer_->failed());
  if (failed) return;
  scaler_.Scale(pixels, width, height, pitch);
  // Stamped as a sample count is: frame `index` at `fps` frames a second.
  if (const std::optional<uint64_t> stamp = video_.StampMicroseconds(AudioStamp(index, settings_.fps))) {
    const std::vector<uint8_t>& out = scaler_.output();
    WriteBlock(kMatroskaVideoTrack, *stamp, out.data(), out.size());
  }
}

void VideoRecorder::AddSound(const int16_t* left_right, size_t frames) {
  if (settings_.audio_rate <= 0) return;
  if (sound_frames_to_skip_ > 0) {
    const size_t skipped = std::min<uint64_t>(frames, sound_frames_to_skip_);
    sound_frames_to_skip_ -= skipped;
    left_right += 2 * skipped;
    frames -= skipped;
  }
  sound_.insert(sound_.end(), left_right, left_right + 2 * frames);
}

Problem VideoRecorder::Finish(machine::Time end, bool open_end) {
  if (!ffmpeg_.running()) return std::nullopt;
  WritePendingSound();
  // The MP4 gives its last frame no time of its own: a copy of the last
  // picture stamped at the end of the run makes the picture last exactly as
  // long as the run. A run that ended before its first frame gets a black one.
  // The last two repeats go out too, so that the video ends on frames one
  // period apart as it would without repeats left out (the encoder's
  // reordering makes a file's length depend on its last frames' spacing).
  // A constant-rate video's frames have their length already; a stretch
  // that another follows ends with its last picture.
  const bool give_length = settings_.fps == 0 && !open_end;
  const std::vector<uint8_t>& out = scaler_.output();
  if (video_.frames() == 0 && continued_) {
    // A stretch in which the picture never changed: empty, unless the run
    // ends in it, when it holds the picture to the end from its first
    // frame that goes out.
    if (give_length) {
      first_picture_at_ = latest_repeats_[0].value_or(latest_repeats_[1].value_or(end));
      video_.SetOrigin(*first_picture_at_);
    }
  } else if (video_.frames() == 0 && video_.StampMicroseconds(0)) {
    WriteBlock(kMatroskaVideoTrack, 0, out.data(), out.size());
  }
  for (const std::optional<machine::Time>& repeat : latest_repeats_) {
    if (!repeat || !give_length) continue;
    if (const std::optional<uint64_t> stamp = video_.Stamp(*repeat))
      WriteBlock(kMatroskaVideoTrack, *stamp, out.data(), out.size());
  }
  const uint64_t end_us = video_.Since(end);
  if (give_length && video_.StampMicroseconds(end_us)) WriteBlock(kMatroskaVideoTrack, end_us, out.data(), out.size());
  if (video_.frames() == 0 && continued_) {
    // Nothing to encode: the join leaves this stretch out.
    ffmpeg_.Kill();
    writer_->Close();
    ffmpeg_.Finish();
    return std::nullopt;
  }
  WriteHeader();
  const bool broken = !writer_->Close();
  const int code = ffmpeg_.Finish([this] { return HelperAlive(); });
  const std::string recording = "the recording '" + ShownPath(settings_.file) + "'";
  if (helper_killed_) return settings_.ffmpeg + " did not respond after the stop request and was ended: " + recording + " is not complete";
  if (code != 0 || broken)
    return settings_.ffmpeg + " stopped with exit code " + std::to_string(code) + ": " + recording + " is not complete";
  if (settings_.stretch_file) return std::nullopt;  // checked when the stretches are joined
  if (Problem wrong = IncompleteVideo(settings_.file, settings_.container))
    return settings_.ffmpeg + " reported success, but " + recording + " " + *wrong;
  return std::nullopt;
}

}  // namespace host
