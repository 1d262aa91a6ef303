/*
 * Gathers timing samples from port traffic and interrupts during the run, and turns them into
 * report figures afterwards. The listener methods only append times and keep the last state seen,
 * so they rely on events arriving in order of virtual time. The const methods fit or average those
 * samples, and TimerReport joins them with counts taken straight from the markers.
 */
#include "host/run/timer_probe.h"

#include <algorithm>
#include <cmath>

#include "frame/marker_tags.h"
#include "machine/pic.h"
#include "machine/vga_registers.h"

namespace host {
namespace {

// Nearest-rank percentile: 150 values at 0.99 give rank 149, which is index 148. `values` must not
// be empty; it is a copy, so sorting leaves the caller's order alone.
double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::max<size_t>(rank, 1) - 1];
}

}  // namespace

void TimerProbe::OnInterrupt(machine::Time when, int vector) {
  if (vector == pc_.pic().vector_base()) last_timer_interrupt_ = when;  // IRQ 0
}

void TimerProbe::OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int /*width*/) {
  if (port == machine::Pic::kCommandPort) {
    const machine::MarkerLog& markers = pc_.markers();
    const uint32_t ticks = pc_.bios().ticks();
    // A change of the counter counts as one tick, and only while the service marks itself
    // installed.
    if (ticks != last_ticks_ && markers.state(kTimerServiceMarker) != 0) {
      tick_seconds_.push_back(machine::UnitsToSeconds(when));
    }
    // Updated even when the tick was not recorded, so a change from before the installation is not
    // taken for a tick after it.
    last_ticks_ = ticks;
    if (const uint16_t slot = markers.state(kPlayerSlotMarker); slot != 0) {
      const uint64_t served = markers.count(kSlotServedMarker, slot);
      if (served != player_served_) {
        // The period comes as two 16-bit markers: high 1 and low 0x2000 make 0x12000, or 73728
        // counts. The service is dated by its interrupt, not by this later EOI.
        const uint32_t period = markers.state(kPlayerPeriodMarker) | uint32_t{markers.state(kPlayerPeriodHighMarker)} << 16;
        player_services_.push_back({last_timer_interrupt_, period});
      }
      player_served_ = served;
    }
  } else if (port == machine::vga::kDacWriteIndexPort && value == 0 && pc_.markers().state(kFlashWriteMarker) != 0) {
    // Remembers how many ticks came before the first flash, where BiosTickHz may start its fit.
    if (flashes_.empty()) ticks_before_first_flash_ = tick_seconds_.size();
    flashes_.push_back(when);
    // Measured from the latest retrace start seen; a flash before any retrace adds no error
    // sample.
    if (retrace_start_) lock_errors_us_.push_back(machine::UnitsToSeconds(when - *retrace_start_) * 1e6);
  }
}

void TimerProbe::OnPortRead(machine::Time when, uint16_t port, uint16_t value, int /*width*/) {
  if (port != machine::vga::kInputStatus1Port) return;
  const bool in_retrace = (value & machine::vga::kStatusVerticalRetrace) != 0;
  // Only the step from clear to set is a start; further reads inside the same retrace leave it
  // alone.
  if (in_retrace && !in_retrace_) retrace_start_ = when;
  in_retrace_ = in_retrace;
}

std::optional<double> TimerProbe::BiosTickHz() const {
  const size_t first = std::max(kInstallationTicks, ticks_before_first_flash_);
  if (tick_seconds_.size() < first + 2) return std::nullopt;
  const std::vector<double> ticks(tick_seconds_.begin() + static_cast<long>(first), tick_seconds_.end());
  const size_t n = ticks.size();
  // Centred sums keep the precision; the index of a tick is its count.
  double mean_t = 0;
  for (double t : ticks) mean_t += t;
  mean_t /= static_cast<double>(n);
  const double mean_i = static_cast<double>(n - 1) / 2;
  double stt = 0;
  double sti = 0;
  for (size_t i = 0; i < n; ++i) {
    const double dt = ticks[i] - mean_t;
    stt += dt * dt;
    sti += dt * (static_cast<double>(i) - mean_i);
  }
  return sti / stt;
}

// Groups intervals by programmed period. With services at periods A A A B B B, only the third and
// the sixth close a measured interval, since the ones around the change mix two periods.
std::vector<TimerProbe::PlayerTickPeriod> TimerProbe::PlayerTickPeriods() const {
  std::vector<PlayerTickPeriod> periods;
  std::vector<machine::Time> spans;
  for (size_t i = 2; i < player_services_.size(); ++i) {
    const uint32_t period = player_services_[i].period;
    if (player_services_[i - 1].period != period || player_services_[i - 2].period != period) continue;
    auto it = std::find_if(periods.begin(), periods.end(),
                           [period](const PlayerTickPeriod& p) { return p.programmed_counts == period; });
    if (it == periods.end()) {
      periods.push_back({period, 0, 0});
      spans.push_back(0);
      // push_back may move the elements, so the iterator is taken anew.
      it = periods.end() - 1;
    }
    const auto k = static_cast<size_t>(it - periods.begin());
    // `spans` runs parallel to `periods` and keeps the sums as whole time units until the final
    // division.
    spans[k] += player_services_[i].when - player_services_[i - 1].when;
    ++it->intervals;
  }
  for (size_t k = 0; k < periods.size(); ++k) {
    // An entry is made only together with its first interval, so the divisor is at least 1.
    periods[k].measured_counts = static_cast<double>(spans[k]) / static_cast<double>(machine::kUnitsPerPitCount) /
                                 static_cast<double>(periods[k].intervals);
  }
  return periods;
}

// Takes the median gap between flashes as one frame, so a few long gaps do not distort it. Gaps of
// 10, 10 and 31 give a frame of 10; the last rounds to 3 frames, so 2 were missed.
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
  // The probe's keys are set to null, zero or empty first, so the report has the same shape with
  // no probe or no samples.
  t["bios_tick_hz"] = nullptr;
  t["lock_error_us"] = {{"mean", nullptr}, {"p99", nullptr}, {"max", nullptr}};
  t["flashes"] = 0;
  t["frames_without_flash"] = 0;
  t["player_tick"] = nlohmann::json::array();
  if (!probe) return t;
  if (const auto hz = probe->BiosTickHz()) t["bios_tick_hz"] = *hz;
  for (const TimerProbe::PlayerTickPeriod& p : probe->PlayerTickPeriods()) {
    t["player_tick"].push_back(
        {{"programmed_counts", p.programmed_counts}, {"measured_counts", p.measured_counts}, {"intervals", p.intervals}});
  }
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
