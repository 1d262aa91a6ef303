// Debug markers for the run report: which part runs, and each frame it
// completes. They cost the program nothing and change nothing it sees.
#pragma once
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
