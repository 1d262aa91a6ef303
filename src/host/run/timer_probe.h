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
// marks that it writes the flash colour; a service of the player's slot as
// a rise of that slot's served count at the EOI after an INT 8, which is
// the interrupt's own (the count rises at entry, and no timer interrupt
// nests before the EOI).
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
  // Reads that give the same byte tell nothing after the first.
  void OnPortReads(machine::Time first, machine::Time /*step*/, uint64_t count, uint16_t port, uint16_t value,
                   int width) override {
    if (count > 0) OnPortRead(first, port, value, width);
  }
  void OnInterrupt(machine::Time when, int vector) override;

  // The installation serves slot 0 twice, 350 counts apart (its Count 0
  // says "due at once"), and the frame slot's measurement of the frame
  // reprograms channel 0 before its first flash; the tick rate is fitted
  // from the first tick after both.
  static constexpr size_t kInstallationTicks = 2;

  // Least-squares slope of the tick count against virtual time over the
  // ticks seen while the service was installed, from the first after the
  // start-up; empty without two of them.
  std::optional<double> BiosTickHz() const;

  // The player's ticks at one period the program set.
  struct PlayerTickPeriod {
    uint32_t programmed_counts;
    double measured_counts;  // the mean interval between two services
    size_t intervals;        // how many were measured
  };
  // One entry per period in the order they were first in force, measured
  // over the intervals whose services on both sides, and the one before,
  // ran at that period (a new period takes over from the service after
  // the one that set it).
  std::vector<PlayerTickPeriod> PlayerTickPeriods() const;
  // Microseconds from each retrace start to the flash that followed it.
  const std::vector<double>& LockErrorsUs() const { return lock_errors_us_; }
  size_t Flashes() const { return flashes_.size(); }
  // Frames between the first and the last flash that got none.
  uint64_t FramesWithoutFlash() const;

 private:
  machine::Machine& pc_;
  uint32_t last_ticks_;
  std::vector<double> tick_seconds_;   // each tick while the service was installed
  size_t ticks_before_first_flash_ = 0;
  machine::Time last_timer_interrupt_ = 0;
  uint64_t player_served_ = 0;
  struct PlayerService {
    machine::Time when;
    uint32_t period;  // the period in force, in PIT counts
  };
  std::vector<PlayerService> player_services_;
  bool in_retrace_ = false;
  std::optional<machine::Time> retrace_start_;
  std::vector<double> lock_errors_us_;
  std::vector<machine::Time> flashes_;
};

// The report's "timer" section: the service's counts as it marked them and
// the probe's figures (null where there are none).
nlohmann::json TimerReport(const machine::MarkerLog& markers, const TimerProbe* probe);

}  // namespace host
