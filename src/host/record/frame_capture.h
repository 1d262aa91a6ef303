// --frames DIR and --screenshot T=FILE: PNGs of the displayed frames, at
// the display's own pixel size.
//
// --frames writes every frame as DIR/frame_NNNNNN.png, numbered from the
// machine's first frame. A screenshot at show time T is the frame on the
// screen at T: the last one completed at or before T (the first frame if T
// comes earlier). Frames nobody captures are not composed.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/problem.h"
#include "machine/frame_sink.h"

namespace host {

struct Screenshot {
  double at_seconds = 0;
  std::filesystem::path file;
};

class FrameCapture final : public machine::FrameSink {
 public:
  FrameCapture(std::optional<std::filesystem::path> frames_dir, std::vector<Screenshot> screenshots);

  bool WantsPicture(machine::Time frame_start, machine::Time frame_period) override;
  void OnFrame(const machine::Frame& frame) override;
  // At the end of the run: writes the screenshots whose time the run
  // reached. The first capture that failed, if any, and how many more did.
  Problem Finish(machine::Time end_of_run);
  uint64_t frames_written() const { return frames_written_; }

 private:
  void WriteScreenshot(const Screenshot& shot, const machine::Frame& frame);
  void Fail(const std::string& what);

  std::optional<std::filesystem::path> frames_dir_;
  std::vector<Screenshot> pending_;  // ordered by time
  std::optional<machine::Frame> last_;
  uint64_t frames_written_ = 0;
  Problem first_problem_;
  int more_problems_ = 0;
};

std::string FrameFileName(uint64_t number);

}  // namespace host
