// The core of the emulated PC: one virtual clock and its scheduler, the port
// and memory buses, the CPU's interrupt flag and vector table, and the
// inline access paths. The devices on the motherboard are only named here
// (machine/machine.h brings their headers), so the program's own files,
// which see the PC through platform/, compile against this header alone.
//
// Every access the program makes charges its cost from the machine profile
// and runs the device events that have come due; interrupts are delivered at
// those safe points, at STI and after an EOI. The access paths are inline:
// `now += cost; if (now >= next_event) ServiceEvents();` and a dispatch.
#pragma once
#include <cstdint>

#include "machine/cpu.h"
#include "machine/io_bus.h"
#include "machine/memory_map.h"
#include "machine/program_end.h"
#include "machine/scheduler.h"
#include "machine/time.h"

namespace machine {

class AnsiConsole;
class Bios;
class BiosTextConsole;
class Dos;
class Gf1Card;
class Keyboard;
class MarkerLog;
struct MachineProfile;
class Pic;
class Pit;
class Runtime;
class VgaCard;

class Machine {
 public:
  // A PC of the default profile with the sound card at its default base.
  Machine();
  explicit Machine(const MachineProfile& profile);
  // `gf1_base`: the I/O base of the GF1 sound card, 0 for a PC without one.
  Machine(const MachineProfile& profile, uint16_t gf1_base);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the program runs on (the newest one built and still alive).
  static Machine& Current() { return *current_; }
  static bool HasCurrent() { return current_ != nullptr; }

  // --- the access paths -------------------------------------------------
  Time now() const { return now_; }
  void Spend(Time cost) {
    now_ += cost;
    if (now_ >= scheduler_.next()) ServiceEventsWithin(cost);
  }

  uint8_t In8(uint16_t port) {
    const IoBus::Entry& e = io_.At(port);
    Spend(e.cost);
    const uint8_t v = e.device ? e.device->In8(port & IoBus::kPortMask) : 0xFF;
    if (listener_) [[unlikely]] listener_->OnPortRead(now_, port, v, 8);
    return v;
  }
  void Out8(uint16_t port, uint8_t value) {
    const IoBus::Entry& e = io_.At(port);
    Spend(e.cost);
    if (listener_) [[unlikely]] listener_->OnPortWrite(now_, port, value, 8);
    if (e.device) e.device->Out8(port & IoBus::kPortMask, value);
  }
  uint16_t In16(uint16_t port) {
    const IoBus::Entry& e = io_.At(port);
    Spend(e.cost);
    const uint16_t v = e.device ? e.device->In16(port & IoBus::kPortMask) : 0xFFFF;
    if (listener_) [[unlikely]] listener_->OnPortRead(now_, port, v, 16);
    return v;
  }
  void Out16(uint16_t port, uint16_t value) {
    const IoBus::Entry& e = io_.At(port);
    Spend(e.cost);
    if (listener_) [[unlikely]] listener_->OnPortWrite(now_, port, value, 16);
    if (e.device) e.device->Out16(port & IoBus::kPortMask, value);
  }

  uint8_t Read8(uint32_t linear) {
    MemoryPage& p = memory_.Page(linear);
    Spend(p.read_cost);
    if (p.direct) return p.direct[linear & 0xFFF];
    return p.device ? p.device->Read8(linear) : 0xFF;
  }
  void Write8(uint32_t linear, uint8_t value) {
    MemoryPage& p = memory_.Page(linear);
    Spend(p.write_cost);
    if (p.direct) {
      p.direct[linear & 0xFFF] = value;
    } else if (p.device) {
      p.device->Write8(linear, value);
    }
  }
  uint16_t Read16(uint32_t linear) {
    MemoryPage& p = memory_.Page(linear);
    Spend(p.read_cost);
    if (p.direct && (linear & 0xFFF) != 0xFFF)
      return static_cast<uint16_t>(p.direct[linear & 0xFFF] | p.direct[(linear & 0xFFF) + 1] << 8);
    if (p.device) return p.device->Read16(linear);
    return static_cast<uint16_t>(ReadRaw8(linear) | ReadRaw8(linear + 1) << 8);
  }
  void Write16(uint32_t linear, uint16_t value) {
    MemoryPage& p = memory_.Page(linear);
    Spend(p.write_cost);
    if (p.direct && (linear & 0xFFF) != 0xFFF) {
      p.direct[linear & 0xFFF] = static_cast<uint8_t>(value);
      p.direct[(linear & 0xFFF) + 1] = static_cast<uint8_t>(value >> 8);
    } else if (p.device) {
      p.device->Write16(linear, value);
    } else {
      WriteRaw8(linear, static_cast<uint8_t>(value));
      WriteRaw8(linear + 1, static_cast<uint8_t>(value >> 8));
    }
  }

  // --- interrupts ---------------------------------------------------------
  void DisableInterrupts() { cpu_.interrupt_flag = false; }
  void EnableInterrupts() {
    cpu_.interrupt_flag = true;
    DeliverInterrupts();
  }
  bool InterruptsEnabled() const { return cpu_.interrupt_flag; }
  InterruptHandler GetVector(uint8_t n) const { return cpu_.vectors[n]; }
  void SetVector(uint8_t n, InterruptHandler h) { cpu_.vectors[n] = h; }
  // Delivers every pending IRQ the flag and the PIC let through.
  void DeliverInterrupts();
  // A software INT: flags pushed, flag cleared, handler called, flags popped.
  void CallInterrupt(uint8_t vector);
  // A far call with the flags pushed first, as a handler chains to the
  // previous one; the handler's IRET pops them.
  void CallHandlerAsInterrupt(InterruptHandler handler);

  // Runs the machine without accesses until `until` (busy waits, delays).
  void BusyWaitUntil(Time until);
  // Runs due events and delivers interrupts.
  void ServiceEvents();
  // The events that came due during the last `cost` units, each at its own
  // time, so a long stretch of work is interrupted where a CPU would be.
  void ServiceEventsWithin(Time cost);

  // --- parts ----------------------------------------------------------------
  const MachineProfile& profile() const { return *profile_; }
  Time instruction_cost() const { return instruction_cost_; }  // the profile's `instruction`
  Scheduler& scheduler() { return scheduler_; }
  IoBus& io() { return io_; }
  MemoryMap& memory() { return memory_; }
  Cpu& cpu() { return cpu_; }
  Pic& pic() { return *pic_; }
  Pit& pit() { return *pit_; }
  Keyboard& keyboard() { return *keyboard_; }
  Bios& bios() { return *bios_; }
  VgaCard& vga() { return *vga_; }
  AnsiConsole& ansi_console() { return *ansi_console_; }
  Dos& dos() { return *dos_; }
  Runtime& runtime() { return *runtime_; }
  MarkerLog& markers() { return *markers_; }
  Gf1Card* gf1() { return gf1_; }  // null without a card
  void SetListener(PortListener* listener) { listener_ = listener; }
  PortListener* listener() const { return listener_; }
  uint64_t interrupts_delivered(int irq) const { return delivered_[irq & 7]; }

 private:
  uint8_t ReadRaw8(uint32_t linear);
  void WriteRaw8(uint32_t linear, uint8_t value);

  static inline Machine* current_ = nullptr;

  // Hot state first.
  Time now_ = 0;
  Scheduler scheduler_;
  Cpu cpu_;
  PortListener* listener_ = nullptr;
  IoBus io_;
  MemoryMap memory_;
  Time instruction_cost_ = 0;
  Machine* previous_ = nullptr;
  uint64_t delivered_[8] = {};

  // The profile, the marker log and the devices are built and owned by
  // machine.cpp, so that their headers stay out of this one.
  struct Parts;
  Parts* parts_ = nullptr;
  const MachineProfile* profile_ = nullptr;
  MarkerLog* markers_ = nullptr;
  Pic* pic_ = nullptr;
  Pit* pit_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  Bios* bios_ = nullptr;
  VgaCard* vga_ = nullptr;
  Dos* dos_ = nullptr;
  Runtime* runtime_ = nullptr;
  AnsiConsole* ansi_console_ = nullptr;
  Gf1Card* gf1_ = nullptr;
};

// Runs `entry` as the program: a return is a normal end with code 0.
// Returns what the program ended with.
ProgramTerminated RunProgram(Machine& machine, void (*entry)());

}  // namespace machine
