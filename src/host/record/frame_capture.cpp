#include "host/record/frame_capture.h"

#include "host/cli/range_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/record/png_file.h"

namespace host {

std::string FrameFileName(uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

FrameCapture::FrameCapture(std::optional<std::filesystem::path> frames_dir, std::vector<Screenshot> screenshots)
    : frames_dir_(std::move(frames_dir)), pending_(std::move(screenshots)) {
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.at_seconds < b.at_seconds; });
}

bool FrameCapture::WantsPicture(machine::Time frame_start, machine::Time frame_period) {
  if (frames_dir_) return true;
  if (pending_.empty()) return false;
  // The frame starting now is completed about one period later; it is the
  // one shown at T if T falls within the period after that. Keep a margin
  // of a period either side for timing changes.
  const machine::Time t = machine::SecondsToUnits(pending_.front().at_seconds);
  return !last_ || frame_start + 3 * frame_period >= t;
}

void FrameCapture::OnFrame(const machine::Frame& frame) {
  if (frame.pixels.empty()) return;
  if (frames_dir_) {
    if (Problem p = WritePng(*frames_dir_ / FrameFileName(frame.number), frame, "--frames")) {
      Fail(*p);
      frames_dir_.reset();  // the rest would fail the same way
    } else {
      ++frames_written_;
    }
  }
  // Screenshots due before this frame was completed show the previous one.
  while (!pending_.empty() && machine::SecondsToUnits(pending_.front().at_seconds) < frame.time) {
    WriteScreenshot(pending_.front(), last_ ? *last_ : frame);
    pending_.erase(pending_.begin());
  }
  if (!pending_.empty()) last_ = frame;
}

Problem FrameCapture::Finish(machine::Time end_of_run) {
  while (!pending_.empty()) {
    const Screenshot& shot = pending_.front();
    if (last_ && machine::SecondsToUnits(shot.at_seconds) <= end_of_run) {
      WriteScreenshot(shot, *last_);
    } else {
      Fail("the show ended before --screenshot time " + ShowTimeText(shot.at_seconds) + "; '" +
           ShownPath(shot.file) + "' not written");
    }
    pending_.erase(pending_.begin());
  }
  if (first_problem_ && more_problems_ > 0)
    return *first_problem_ + " (and " + std::to_string(more_problems_) + " more captures failed)";
  return first_problem_;
}

void FrameCapture::WriteScreenshot(const Screenshot& shot, const machine::Frame& frame) {
  if (Problem p = WritePng(shot.file, frame, "--screenshot")) Fail(*p);
}

void FrameCapture::Fail(const std::string& what) {
  if (first_problem_) {
    ++more_problems_;
  } else {
    first_problem_ = what;
  }
}

}  // namespace host
