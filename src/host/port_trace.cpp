/*
 * Formats each event as one text line that starts with its time in seconds. Values are padded to
 * their access width: width / 4 gives 2 hex digits for 8 bits and 4 for 16.
 */
#include "host/port_trace.h"

namespace host {

void PortTrace::OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) {
  std::fprintf(out_, "%.9f out%d %03x %0*x\n", machine::UnitsToSeconds(when), width, port, width / 4, value);
}

void PortTrace::OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) {
  std::fprintf(out_, "%.9f in%d %03x %0*x\n", machine::UnitsToSeconds(when), width, port, width / 4, value);
}

void PortTrace::OnInterrupt(machine::Time when, int vector) {
  std::fprintf(out_, "%.9f int %02x\n", machine::UnitsToSeconds(when), vector);
}

}  // namespace host
