/*
 * Steps through palette entries one component at a time. Reads and writes share component_, so
 * setting either index restarts the triple at red and drops a half-written one. SetEntry keeps the
 * cached rgb_ colour in step with entries_.
 */
#include "machine/vga_dac.h"

namespace machine {

void VgaDac::SetWriteIndex(uint8_t index) {
  write_index_ = index;
  component_ = 0;
  reading_ = false;
}

void VgaDac::SetReadIndex(uint8_t index) {
  read_index_ = index;
  component_ = 0;
  reading_ = true;
}

int VgaDac::WriteData(uint8_t value) {
  pending_[component_] = value & 0x3F;
  if (++component_ < 3) return -1;
  component_ = 0;
  const int done = write_index_;
  SetEntry(done, {pending_[0], pending_[1], pending_[2]});
  // The 8-bit index wraps from 255 to 0.
  ++write_index_;
  return done;
}

uint8_t VgaDac::ReadData() {
  const Entry& e = entries_[read_index_];
  const uint8_t v = component_ == 0 ? e.r : component_ == 1 ? e.g : e.b;
  if (++component_ == 3) {
    component_ = 0;
    ++read_index_;
  }
  return v;
}

void VgaDac::SetEntry(int i, Entry e) {
  e.r &= 0x3F;
  e.g &= 0x3F;
  e.b &= 0x3F;
  entries_[i & 0xFF] = e;
  rgb_[i & 0xFF] = DacRgb(e.r, e.g, e.b);
}

}  // namespace machine
