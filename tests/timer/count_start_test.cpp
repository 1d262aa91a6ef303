// Where the count the interrupt writes starts: on every port timing and
// wherever within a count the interrupt's latch falls, the edge it names is
// the one the PIT loads the count on.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/profile.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "timer/count_start.h"
#include "timer/pit_channel.h"
#include "timer/pit_ports.h"
#include "timer/timer_service.h"

namespace {

using machine::PitCountsToUnits;
using machine::Time;

TEST(CountStart, NamesTheEdgeTheNewCountStartsOnForEveryPortTimingAndLatchPlace) {
  // The machines' ISA timings (1000 ns, 1200 ns) and buses faster and
  // slower. An access within about 1.5% of whole counts moves the latch too
  // little to tell the places apart (docs/not-bugs.md); none of these is.
  for (const uint64_t port_ns : {1000u, 1200u, 700u, 900u, 1100u, 1500u, 2000u, 3000u}) {
    machine::MachineProfile profile = machine::DefaultMachineProfile();
    profile.isa_port = machine::NanosecondsToUnits(port_ns);
    machine::Machine pc(profile);
    ResetTimerServiceState();
    DisableInterrupts();
    TimerService.PortAccessTime = MeasurePortAccessTime();
    EXPECT_EQ(TimerService.PortAccessTime, profile.isa_port) << port_ns << " ns";
    // An interrupt every 3000 counts; the latch falls later into the count
    // each time, by a step that visits every part of it.
    for (Time late = 0; late < PitCountsToUnits(4); late += 61) {
      OutPortB(pit_port::kControl, pit_port::kOneShotLowHigh);
      WriteChannel0Count(3000);
      const Time interrupt = (pc.now() / 1024 + 1) * 1024 + PitCountsToUnits(3000);
      pc.BusyWaitUntil(interrupt + late);
      OutPortB(pit_port::kControl, pit_port::kOneShotLowHigh);
      const uint32_t start = CountsUntilNewCountStarts();
      WriteChannel0Count(1000);
      EXPECT_EQ(pc.scheduler().DueTime(machine::EventId::kPit), interrupt + PitCountsToUnits(start + 1000))
          << port_ns << " ns, latch " << late << "/1024 count late";
    }
  }
}

}  // namespace
