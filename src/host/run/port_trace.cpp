/*
 * Formats port accesses and interrupts as text lines stamped with virtual seconds, and hands them
 * to the caller's output file.
 */
#include "host/run/port_trace.h"

#include <cstdio>

namespace host {

// `length` is snprintf's result; a negative one means formatting failed, and nothing is written.
void PortTrace::Line(const char* text, int length) {
  if (length > 0) out_.Write(text, static_cast<size_t>(length));
}

void PortTrace::OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) {
  char line[64];
  // `width / 4` is the number of hex digits: value 0xa at width 8 prints as `0a`, at width 16 as
  // `000a`.
  Line(line, std::snprintf(line, sizeof line, "%.9f out%d %03x %0*x\n", machine::UnitsToSeconds(when), width, port,
                           width / 4, value));
}

void PortTrace::OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) {
  char line[64];
  Line(line, std::snprintf(line, sizeof line, "%.9f in%d %03x %0*x\n", machine::UnitsToSeconds(when), width, port,
                           width / 4, value));
}

void PortTrace::OnInterrupt(machine::Time when, int vector) {
  char line[48];
  Line(line, std::snprintf(line, sizeof line, "%.9f int %02x\n", machine::UnitsToSeconds(when), vector));
}

}  // namespace host
