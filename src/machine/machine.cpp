#include "machine/machine.h"

namespace machine {

uint16_t PortDevice::In16(uint16_t port) {
  const uint8_t lo = In8(port);
  return static_cast<uint16_t>(lo | In8(static_cast<uint16_t>(port + 1)) << 8);
}

void PortDevice::Out16(uint16_t port, uint16_t value) {
  Out8(port, static_cast<uint8_t>(value));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint16_t MemoryDevice::Read16(uint32_t linear) {
  const uint8_t lo = Read8(linear);
  return static_cast<uint16_t>(lo | Read8(linear + 1) << 8);
}

void MemoryDevice::Write16(uint32_t linear, uint16_t value) {
  Write8(linear, static_cast<uint8_t>(value));
  Write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

Machine::Machine(const MachineProfile& profile, uint16_t gf1_base) : profile_(profile), previous_(current_) {
  current_ = this;
  try {
    io_.SetEmptyCost(profile_.isa_port);
    pic_ = std::make_unique<Pic>(*this);
    pit_ = std::make_unique<Pit>(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    bios_ = std::make_unique<Bios>(*this);
    vga_ = std::make_unique<VgaCard>(*this);
    bios_->AttachVideo(vga_.get());
    dos_ = std::make_unique<Dos>(*this);
    runtime_ = std::make_unique<Runtime>(*this);
    if (gf1_base != 0) gf1_ = std::make_unique<Gf1Card>(*this, gf1_base);
    // The screen is the console of both the run time and DOS.
    text_console_ = std::make_unique<BiosTextConsole>(*this);
    ansi_console_ = std::make_unique<AnsiConsole>(*this);
    runtime_->SetConsole(text_console_.get());
    dos_->SetStdout(ansi_console_.get());
  } catch (...) {
    current_ = previous_;  // a device that cannot be built (fonts missing) leaves no machine behind
    throw;
  }
}

Machine::~Machine() {
  gf1_.reset();
  ansi_console_.reset();
  text_console_.reset();
  runtime_.reset();
  dos_.reset();
  if (bios_) bios_->AttachVideo(nullptr);
  vga_.reset();
  bios_.reset();
  keyboard_.reset();
  pit_.reset();
  pic_.reset();
  current_ = previous_;
}

uint8_t Machine::ReadRaw8(uint32_t linear) {
  MemoryPage& p = memory_.Page(linear);
  if (p.direct) return p.direct[linear & 0xFFF];
  return p.device ? p.device->Read8(linear) : 0xFF;
}

void Machine::WriteRaw8(uint32_t linear, uint8_t value) {
  MemoryPage& p = memory_.Page(linear);
  if (p.direct) {
    p.direct[linear & 0xFFF] = value;
  } else if (p.device) {
    p.device->Write8(linear, value);
  }
}

void Machine::ServiceEventsWithin(Time cost) {
  // Back to the start of the work; each event is run where the work has got
  // to when it comes due, and an interrupt handler's time comes on top: the
  // rest of the work resumes after it, as the interrupted CPU's would.
  Time left = cost;
  now_ -= cost;
  for (;;) {
    const Time due = scheduler_.next();
    const Time step = due > now_ ? due - now_ : 0;
    if (step > left) break;  // the next event comes after the work is done
    now_ += step;
    left -= step;
    ServiceEvents();
  }
  now_ += left;
}

void Machine::ServiceEvents() {
  scheduler_.RunDue(now_);
  DeliverInterrupts();
}

namespace {
// Keeps the nesting count right when a handler ends the program.
struct NestingGuard {
  explicit NestingGuard(Cpu& c) : cpu(c) { ++cpu.nesting; }
  ~NestingGuard() { --cpu.nesting; }
  Cpu& cpu;
};
}  // namespace

void Machine::DeliverInterrupts() {
  while (cpu_.interrupt_flag) {
    const int vector = pic_->Acknowledge();
    if (vector < 0) return;
    ++delivered_[(vector - pic_->vector_base()) & 7];
    if (listener_) listener_->OnInterrupt(now_, vector);
    cpu_.interrupt_flag = false;
    {
      NestingGuard guard(cpu_);
      if (InterruptHandler h = cpu_.vectors[static_cast<uint8_t>(vector)]) h();
    }
    cpu_.interrupt_flag = true;  // IRET restores the flags pushed at entry
  }
}

void Machine::CallInterrupt(uint8_t vector) {
  const bool saved = cpu_.interrupt_flag;
  cpu_.interrupt_flag = false;
  {
    NestingGuard guard(cpu_);
    if (InterruptHandler h = cpu_.vectors[vector]) h();
  }
  cpu_.interrupt_flag = saved;
  if (saved) DeliverInterrupts();
}

void Machine::CallHandlerAsInterrupt(InterruptHandler handler) {
  const bool saved = cpu_.interrupt_flag;
  {
    NestingGuard guard(cpu_);
    if (handler) handler();
  }
  cpu_.interrupt_flag = saved;
  if (saved) DeliverInterrupts();
}

void Machine::BusyWaitUntil(Time until) {
  while (now_ < until) {
    const Time next = scheduler_.next();
    now_ = next < until ? (next > now_ ? next : now_) : until;
    ServiceEvents();
  }
}

ProgramTerminated RunProgram(Machine& machine, void (*entry)()) {
  try {
    entry();
    machine.runtime().Halt(0);
  } catch (const ProgramTerminated& end) {
    return end;
  }
}

}  // namespace machine
