/*
 * Gives the watched run its time and its waits from the monotonic clock, through one shared
 * object. Its zero point is arbitrary, so only differences between readings mean anything.
 */
#include "host/run/system_clock.h"

#include <chrono>
#include <thread>

namespace host {
namespace {

class SteadyWallClock final : public player::WallClock {
 public:
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

}  // namespace

player::WallClock& SystemWallClock() {
  static SteadyWallClock clock;
  return clock;
}

}  // namespace host
