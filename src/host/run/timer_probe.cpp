#include "host/run/timer_probe.h"

#include <algorithm>
#include <cmath>

#include "frame/marker_tags.h"
#include "machine/pic.h"
#include "machine/vga_registers.h"

namespace host {
namespace {

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::max<size_t>(rank, 1) - 1];
}

}  // namespace

void TimerProbe::OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int /*width*/) {
  if (port == machine::Pic::kCommandPort) {
    const uint32_t ticks = pc_.bios().ticks();
    if (ticks != last_ticks_ && pc_.markers().state(kTimerServiceMarker) != 0) {
      tick_seconds_.push_back(machine::UnitsToSeconds(when));
    }
    last_ticks_ = ticks;
  } else if (port == machine::vga::kDacWriteIndexPort && value == 0 && pc_.markers().state(kFlashWriteMarker) != 0) {
    flashes_.push_back(when);
    if (retrace_start_) lock_errors_us_.push_back(machine::UnitsToSeconds(when - *retrace_start_) * 1e6);
  }
}

void TimerProbe::OnPortRead(machine::Time when, uint16_t port, uint16_t value, int /*width*/) {
  if (port != machine::vga::kInputStatus1Port) return;
  const bool in_retrace = (value & machine::vga::kStatusVerticalRetrace) != 0;
  if (in_retrace && !in_retrace_) retrace_start_ = when;
  in_retrace_ = in_retrace;
}

std::optional<double> TimerProbe::BiosTickHz() const {
  const size_t n = tick_seconds_.size();
  if (n < 2) return std::nullopt;
  // Centred sums keep the precision; the index of a tick is its count.
  double mean_t = 0;
  for (double t : tick_seconds_) mean_t += t;
  mean_t /= static_cast<double>(n);
  const double mean_i = static_cast<double>(n - 1) / 2;
  double stt = 0;
  double sti = 0;
  for (size_t i = 0; i < n; ++i) {
    const double dt = tick_seconds_[i] - mean_t;
    stt += dt * dt;
    sti += dt * (static_cast<double>(i) - mean_i);
  }
  return sti / stt;
}

uint64_t TimerProbe::FramesWithoutFlash() const {
  if (flashes_.size() < 3) return 0;
  std::vector<machine::Time> gaps;
  for (size_t i = 1; i < flashes_.size(); ++i) gaps.push_back(flashes_[i] - flashes_[i - 1]);
  std::vector<machine::Time> sorted = gaps;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const auto frame = static_cast<double>(sorted[sorted.size() / 2]);
  uint64_t missed = 0;
  for (machine::Time g : gaps) {
    const auto frames = static_cast<uint64_t>(std::llround(static_cast<double>(g) / frame));
    if (frames > 1) missed += frames - 1;
  }
  return missed;
}

nlohmann::json TimerReport(const machine::MarkerLog& markers, const TimerProbe* probe) {
  nlohmann::json t;
  nlohmann::json interrupts = nlohmann::json::array();
  for (uint16_t slot = 0; slot < kMarkedTimerSlots; ++slot) interrupts.push_back(markers.count(kSlotServedMarker, slot));
  t["interrupts"] = std::move(interrupts);
  t["busy_retries"] = markers.count(kSlotBusyMarker);
  t["bios_tick_hz"] = nullptr;
  t["lock_error_us"] = {{"mean", nullptr}, {"p99", nullptr}, {"max", nullptr}};
  t["flashes"] = 0;
  t["frames_without_flash"] = 0;
  if (!probe) return t;
  if (const auto hz = probe->BiosTickHz()) t["bios_tick_hz"] = *hz;
  const std::vector<double>& errors = probe->LockErrorsUs();
  if (!errors.empty()) {
    double sum = 0;
    for (double e : errors) sum += e;
    t["lock_error_us"] = {{"mean", sum / static_cast<double>(errors.size())},
                          {"p99", Percentile(errors, 0.99)},
                          {"max", *std::max_element(errors.begin(), errors.end())}};
  }
  t["flashes"] = probe->Flashes();
  t["frames_without_flash"] = probe->FramesWithoutFlash();
  return t;
}

}  // namespace host
