#include "timer/count_start.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ports.h"
#include "timer/pit_ports.h"
#include "timer/timer_service.h"

// A new count starts on the first clock edge after its high byte is
// written. Counting from the interrupt, which came on an edge, that edge is
// one past the whole counts up to the write; the write comes a known number
// of port accesses after the counter latch, but a latch reads only whole
// counts, so where between two edges it fell is unknown by up to a count.
// An estimate of that fraction is wrong by a count now and then, and in
// step with another clock (the frame slot waits for the retrace) those
// errors add up to a drift. So the place is narrowed instead: each latch
// says in which count it fell, a known number of accesses after the first
// one, and together they bound the first latch's place within its count;
// then control-port reads (a bus cycle that changes nothing) delay the write
// until every place in the bound puts it within the same count.

namespace {

constexpr int64_t kUnit = 1024;         // the service's times are in 1/1024 count
constexpr int64_t kNarrowEnough = kUnit / 2;
constexpr int kMostLatches = 5;
constexpr int kMostDelays = 16;
constexpr int64_t kLatchAccesses = 3;   // the latch command and the two reads
constexpr int64_t kWriteAccesses = 2;   // the count's low and high byte

// Whole counts since the interrupt, read through the latch.
int64_t LatchedCountsSinceInterrupt() {
  return static_cast<int64_t>(pit_port::kCounterSpan - LatchChannel0());
}

// Which count since the interrupt the write falls in, for the first latch at
// `place` (1/1024 count after the interrupt) and the write `after` later.
int64_t CountOfWrite(int64_t place, int64_t after) { return (place + after) / kUnit; }

// Reads of the control port: a bus cycle each that changes nothing.
void Delay(int accesses) {
  for (int i = 0; i < accesses; ++i) InPortB(pit_port::kControl);
}

}  // namespace

uint32_t CountsUntilNewCountStarts() {
  const auto access = static_cast<int64_t>(TimerService.PortAccessTime);
  // [from, to): where after the interrupt the first latch may have fallen.
  const int64_t first = LatchedCountsSinceInterrupt();
  int64_t from = first * kUnit;
  int64_t to = from + kUnit;
  int64_t done = (kLatchAccesses - 1) * access;  // since the first latch: its two reads
  for (int latches = 1; to - from > kNarrowEnough && latches < kMostLatches; ++latches) {
    // Delay the latch (as little as will do) so that the place where it
    // reads one count more splits the bound within its middle half.
    int delays = 0;
    int64_t best = to - from;
    for (int d = 0; d < kMostDelays && 2 * best > to - from; ++d) {
      const int64_t at = done + (d + 1) * access;
      const int64_t split = ((from + at) / kUnit + 1) * kUnit - at;
      const int64_t off_middle = split < to ? std::abs(2 * split - from - to) : to - from;
      if (off_middle < best) {
        best = off_middle;
        delays = d;
      }
    }
    Delay(delays);
    done += delays * access;
    const int64_t at = done + access;  // this latch, after the first
    const int64_t counts = LatchedCountsSinceInterrupt();
    from = std::max(from, counts * kUnit - at);
    to = std::min(to, (counts + 1) * kUnit - at);
    done += kLatchAccesses * access;
  }
  int delays = 0;
  auto write_after = [&] { return done + (delays + kWriteAccesses) * access; };
  while (delays < kMostDelays && CountOfWrite(from, write_after()) != CountOfWrite(to - 1, write_after())) ++delays;
  Delay(delays);
  // Still split (an access time within a few hundredths of whole counts
  // moves the places too little to tell them apart): the larger share.
  const int64_t last_count = CountOfWrite(to - 1, write_after());
  const int64_t split = last_count * kUnit - write_after();  // the first place that writes in the last count
  const int64_t count = (to - split > split - from) ? last_count : CountOfWrite(from, write_after());
  return static_cast<uint32_t>(count + 1);
}
