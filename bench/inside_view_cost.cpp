// What the inside view costs the host: the whole show headless, once with
// nothing watching and once with the view following and drawing every
// frame (the machine prepared for it, the scopes on). Prints the two run
// times and the view's own time a frame; asserts nothing.
//
//   inside_view_cost [RUNS]   (default 3; medians are printed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/cli/options.h"
#include "host/run/show.h"
#include "player/inside_view/inside_view.h"

namespace {

using Clock = std::chrono::steady_clock;

class ViewEveryFrame final : public machine::FrameSink {
 public:
  explicit ViewEveryFrame(bool draw) : draw_(draw) {}
  bool WantsPicture(machine::Time, machine::Time) override { return draw_; }
  void OnFrame(const machine::Frame& frame) override {
    if (!draw_ || frame.pixels.empty()) return;
    const Clock::time_point start = Clock::now();
    view_.Draw(machine::Machine::Current(), frame);
    seconds_ += std::chrono::duration<double>(Clock::now() - start).count();
    ++frames_;
  }
  double seconds() const { return seconds_; }
  int frames() const { return frames_; }

 private:
  bool draw_;
  player::InsideView view_{"musiikki.s3m"};
  double seconds_ = 0;
  int frames_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* args[] = {"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--wav", "/dev/null"};
  const host::ParseResult parsed = host::ParseOptions(7, args);
  std::vector<double> plain, viewed, per_frame;
  for (int r = 0; r < runs; ++r) {
    for (const bool draw : {false, true}) {
      host::Options options = *parsed.options;
      options.record_view = draw;
      ViewEveryFrame sink(draw);
      const Clock::time_point start = Clock::now();
      host::RunShow(options, nullptr, &sink);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (draw ? viewed : plain).push_back(seconds);
      if (draw) per_frame.push_back(1000.0 * sink.seconds() / std::max(1, sink.frames()));
    }
  }
  std::printf("whole show headless: %.2f s without the view, %.2f s with it drawn every frame\n", Median(plain),
              Median(viewed));
  std::printf("the view's update and drawing: %.3f ms a frame (%.1f%% of a core at 70 frames a second)\n",
              Median(per_frame), Median(per_frame) * 70 / 10);
  return 0;
}
