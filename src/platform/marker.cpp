/*
 * Hands the program's markers to the current machine's marker log. Part starts, part ends and
 * events are logged with the machine's present time, frames and counts without it.
 */
#include "platform/marker.h"

#include "machine/device_watch.h"
#include "machine/machine_core.h"
#include "machine/marker_log.h"

void MarkPartStart(std::string_view name) {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().Begin(name, pc.now());
}
void MarkPartEnd() {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().End(pc.now());
}
void MarkFrame() { machine::Machine::Current().markers().CountFrame(); }
void MarkEvent(uint16_t tag, uint16_t a, uint16_t b, uint16_t c) {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().Event(tag, a, b, c, pc.now());
}
void MarkCount(uint16_t tag, uint16_t index) {
  // The log takes the count first, then the device watch hears of it.
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().Count(tag, index);
  pc.device_watch().OnCount(tag, index);
}
void MarkState(uint16_t tag, uint16_t value) {
  machine::Machine& pc = machine::Machine::Current();
  pc.markers().SetState(tag, value);
  // Only the watch is given the time of a state.
  pc.device_watch().OnState(pc.now(), tag, value);
}
