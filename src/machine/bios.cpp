/*
 * Keeps the PC's low memory as one array shared by the emulated program, the interrupt handlers
 * and the accessors. The constructor describes an 80-column text screen in it, maps it at address
 * 0 and installs the handlers, so the machine's profile, memory and CPU must be ready before it
 * runs. The handlers are plain functions without an object and find theirs through
 * Machine::Current().
 */
#include "machine/bios.h"

#include "machine/machine.h"

namespace machine {

Bios::Bios(Machine& machine) : machine_(machine) {
  low_memory_[bda::kVideoMode] = 3;
  low_memory_[bda::kColumns] = 80;
  // This byte holds the number of the last row, so screen_rows() gives 25.
  low_memory_[bda::kRows] = 24;
  low_memory_[bda::kCharHeight] = 16;
  MemoryPage page;
  page.read_cost = machine_.profile().ram_access;
  page.write_cost = machine_.profile().ram_access;
  machine_.memory().Map(0, 4096, page, low_memory_.data());
  Cpu& cpu = machine_.cpu();
  cpu.vectors[kTimerVector] = &Bios::TimerInterrupt;
  cpu.vectors[kKeyboardVector] = &Bios::KeyboardInterrupt;
  cpu.vectors[kUserTickVector] = &Bios::UserTick;
}

uint32_t Bios::ReadDword(uint32_t linear) const {
  return low_memory_[linear] | low_memory_[linear + 1] << 8 | low_memory_[linear + 2] << 16 |
         static_cast<uint32_t>(low_memory_[linear + 3]) << 24;
}

void Bios::WriteDword(uint32_t linear, uint32_t value) {
  for (int i = 0; i < 4; ++i) low_memory_[linear + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Bios::SetVideoMode(uint8_t mode) {
  machine_.Spend(machine_.profile().bios_call);
  ++mode_sets_;
  // 93h is mode 13h with bit 7 set: 13h is stored, and the card is told not to clear its memory.
  const uint8_t number = mode & 0x7F;
  low_memory_[bda::kVideoMode] = number;
  low_memory_[bda::kColumns] = (number == 0x13 || number <= 1) ? 40 : 80;
  if (video_) video_->SetMode(number, (mode & 0x80) == 0);
}

void Bios::TimerInterrupt() {
  Machine& m = Machine::Current();
  Bios& bios = m.bios();
  m.Spend(m.profile().bios_tick);
  uint32_t ticks = bios.ticks() + 1;
  if (ticks >= bda::kTicksPerDay) {
    ticks = 0;
    bios.low_memory_[bda::kMidnight] = 1;
  }
  bios.SetTicks(ticks);
  if (bios.low_memory_[bda::kMotorCount] != 0) --bios.low_memory_[bda::kMotorCount];
  // Called after the new count is stored, so a hooked handler reads the current tick, and before
  // the EOI, so the PIC holds back the next timer interrupt until the handler returns.
  m.CallInterrupt(kUserTickVector);
  m.Out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::KeyboardInterrupt() {
  Machine& m = Machine::Current();
  m.In8(Keyboard::kDataPort);
  m.Out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::UserTick() {}

}  // namespace machine
