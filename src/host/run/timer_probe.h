// The timer service as the report sees it from outside: the BIOS tick rate
// while the service is installed and the frame slot's lock to the retrace,
// both in virtual time, which only the machine knows.
//
// The probe listens to the port traffic and reads the program's markers: a
// BIOS tick shows as a changed tick counter at the next EOI while the
// service marks itself installed; a retrace start as the first read of
// 0x3DA with bit 3 set after one with it clear (the frame slot's handler
// polls it continuously, so that read is within one port access of the
// start); the flash as the write of index 0 to 0x3C8 while the frame slot
// marks that it writes the flash colour.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/machine.h"

namespace host {

class TimerProbe final : public machine::PortListener {
 public:
  explicit TimerProbe(machine::Machine& pc) : pc_(pc), last_ticks_(pc.bios().ticks()) {}
  void OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) override;
  void OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) override;

  // Least-squares slope of the tick count against virtual time over the
  // ticks seen while the service was installed; empty without two of them.
  std::optional<double> BiosTickHz() const;
  // Microseconds from each retrace start to the flash that followed it.
  const std::vector<double>& LockErrorsUs() const { return lock_errors_us_; }
  size_t Flashes() const { return flashes_.size(); }
  // Frames between the first and the last flash that got none.
  uint64_t FramesWithoutFlash() const;

 private:
  machine::Machine& pc_;
  uint32_t last_ticks_;
  std::vector<double> tick_seconds_;   // each tick while the service was installed
  bool in_retrace_ = false;
  std::optional<machine::Time> retrace_start_;
  std::vector<double> lock_errors_us_;
  std::vector<machine::Time> flashes_;
};

// The report's "timer" section: the service's counts as it marked them and
// the probe's figures (null where there are none).
nlohmann::json TimerReport(const machine::MarkerLog& markers, const TimerProbe* probe);

}  // namespace host
