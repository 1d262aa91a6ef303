// Debug markers for the run report: which part runs, each frame it
// completes, points of interest, counts and states. They cost the program
// nothing and change nothing it sees.
#pragma once
#include <cstdint>
#include <string_view>

#include "machine/machine.h"

inline void MarkPartStart(std::string_view name) {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().Begin(name, pc.now());
}
inline void MarkPartEnd() {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().End(pc.now());
}
inline void MarkFrame() { machine::Machine::Current().markers().CountFrame(); }
// A point of interest: a tag and three values, stamped with the present time.
inline void MarkEvent(uint16_t tag, uint16_t a, uint16_t b, uint16_t c) {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().Event(tag, a, b, c, pc.now());
}
// One more of a countable thing: a tag and an index under it.
inline void MarkCount(uint16_t tag, uint16_t index = 0) { machine::Machine::Current().markers().Count(tag, index); }
// The state the program is now in, under a tag.
inline void MarkState(uint16_t tag, uint16_t value) { machine::Machine::Current().markers().SetState(tag, value); }
