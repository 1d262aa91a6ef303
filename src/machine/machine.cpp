#include "machine/machine.h"

#include <memory>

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

Machine::Machine() : Machine(DefaultMachineProfile(), Gf1Card::kDefaultBase) {}

Machine::Machine(const MachineProfile& profile) : Machine(profile, Gf1Card::kDefaultBase) {}

// What the machine owns beyond its core, destroyed in the reverse order of
// building (the sound card and the consoles first, the PIC last).
struct Machine::Parts {
  explicit Parts(const MachineProfile& p) : profile(p) {}
  ~Parts() {
    gf1.reset();
    ansi_console.reset();
    text_console.reset();
    runtime.reset();
    dos.reset();
    if (bios) bios->AttachVideo(nullptr);
    vga.reset();
    bios.reset();
    keyboard.reset();
    pit.reset();
    pic.reset();
  }
  MachineProfile profile;
  MarkerLog markers;
  DeviceWatch device_watch;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<Pit> pit;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<Bios> bios;
  std::unique_ptr<VgaCard> vga;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<BiosTextConsole> text_console;
  std::unique_ptr<AnsiConsole> ansi_console;
  std::unique_ptr<Gf1Card> gf1;
};

Machine::Machine(const MachineProfile& profile, uint16_t gf1_base) : previous_(current_) {
  current_ = this;
  halt_event_ = scheduler_.Hook(
      EventId::kHostStop, [](void* self, Time) { static_cast<Machine*>(self)->runtime().Halt(0); }, this);
  auto parts = std::make_unique<Parts>(profile);
  profile_ = &parts->profile;
  markers_ = &parts->markers;
  device_watch_ = &parts->device_watch;
  instruction_cost_ = profile.instruction;
  try {
    io_.SetEmptyCost(profile.isa_port);
    pic_ = (parts->pic = std::make_unique<Pic>(*this)).get();
    pit_ = (parts->pit = std::make_unique<Pit>(*this)).get();
    keyboard_ = (parts->keyboard = std::make_unique<Keyboard>(*this)).get();
    bios_ = (parts->bios = std::make_unique<Bios>(*this)).get();
    vga_ = (parts->vga = std::make_unique<VgaCard>(*this)).get();
    bios_->AttachVideo(vga_);
    dos_ = (parts->dos = std::make_unique<Dos>(*this)).get();
    runtime_ = (parts->runtime = std::make_unique<Runtime>(*this)).get();
    if (gf1_base != 0) gf1_ = (parts->gf1 = std::make_unique<Gf1Card>(*this, gf1_base)).get();
    // The screen is the console of both the run time and DOS.
    parts->text_console = std::make_unique<BiosTextConsole>(*this);
    ansi_console_ = (parts->ansi_console = std::make_unique<AnsiConsole>(*this)).get();
    runtime_->SetConsole(parts->text_console.get());
    dos_->SetStdout(ansi_console_);
  } catch (...) {
    parts.reset();
    current_ = previous_;  // a device that cannot be built (fonts missing) leaves no machine behind
    throw;
  }
  parts_ = parts.release();
}

Machine::~Machine() {
  delete parts_;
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

namespace {
// How many accesses of `cost` each, from `now`, end before `end`: the
// accesses after which no event has come due and nothing has changed.
Time AccessesBefore(Time now, Time end, Time cost) { return cost == 0 || end <= now ? 0 : (end - now - 1) / cost; }
}  // namespace

void Machine::SkipHeldReads(uint16_t port, uint8_t mask, uint8_t want) {
  const IoBus::HeldRead& held = io_.Held(port);
  if ((held.value & mask) == want) return;  // the next read may end the wait
  const Time cost = io_.At(port).cost;
  const Time end = held.until < scheduler_.next() ? held.until : scheduler_.next();
  const Time reads = AccessesBefore(now_, end, cost);
  if (reads == 0) return;
  if (listener_) listener_->OnPortReads(now_ + cost, cost, reads, port, held.value, 8);
  now_ += reads * cost;
}

void Machine::SkipSameReads16(uint16_t segment, uint16_t offset, uint16_t value) {
  if (offset == 0xFFFF) return;  // two byte reads, as ReadFar16 makes them
  const uint32_t linear = Linear(segment, offset);
  const MemoryPage& p = memory_.Page(linear);
  if (!p.direct || (linear & kPageMask) == kPageMask) return;
  const uint8_t* at = p.direct + (linear & kPageMask);
  if (static_cast<uint16_t>(at[0] | at[1] << 8) != value) return;
  now_ += AccessesBefore(now_, scheduler_.next(), p.read_cost) * p.read_cost;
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
    device_watch_->OnInterrupt(now_, (vector - pic_->vector_base()) & 7);
    cpu_.interrupt_flag = false;
    {
      NestingGuard guard(cpu_);
      if (InterruptHandler h = cpu_.vectors[static_cast<uint8_t>(vector)]) h();
    }
    device_watch_->OnInterruptReturn(now_);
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

void Machine::KeyboardVectorSet() {
  if (keyboard_) keyboard_->VectorSet();
}

void Machine::HaltAt(Time when) {
  if (scheduler_.DueTime(EventId::kHostStop) > when) scheduler_.Schedule(EventId::kHostStop, when);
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
