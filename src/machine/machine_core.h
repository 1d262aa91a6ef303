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
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/cpu.h"
#include "machine/io_bus.h"
#include "machine/memory_map.h"
#include "machine/program_end.h"
#include "machine/scheduler.h"
#include "machine/time.h"

namespace machine {

class AnsiConsole;
class Bios;
class DeviceWatch;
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
    const IoBus::HeldRead& held = io_.Held(port);
    uint8_t v = held.value;
    if (now_ >= held.until) v = e.device ? e.device->In8(port & IoBus::kPortMask) : 0xFF;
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
    Store8(p, linear, value);  // into the page as the events left it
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
    Store16(p, linear, value);
  }

  // Far accesses: segment:offset, the offset wrapping within its segment
  // (a word at offset FFFF is two byte accesses, its high byte at offset 0).
  uint16_t ReadFar16(uint16_t segment, uint16_t offset) {
    if (offset == 0xFFFF) {
      const uint8_t low = Read8(Linear(segment, offset));
      return static_cast<uint16_t>(low | Read8(Linear(segment, 0)) << 8);
    }
    return Read16(Linear(segment, offset));
  }
  void WriteFar16(uint16_t segment, uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
      Write8(Linear(segment, offset), static_cast<uint8_t>(value));
      Write8(Linear(segment, 0), static_cast<uint8_t>(value >> 8));
      return;
    }
    Write16(Linear(segment, offset), value);
  }

  // --- runs of stores -----------------------------------------------------
  // The values of a run taken from a buffer, bytes[i] for the i-th store.
  struct ByteSource {
    const uint8_t* bytes;
    uint8_t operator()(uint32_t i) const { return bytes[i]; }
  };
  struct WordSource {
    const uint16_t* words;
    uint16_t operator()(uint32_t i) const { return words[i]; }
  };

  // `count` byte stores at offset, offset + step, ... of `segment` (offsets
  // wrap within it), the i-th of value(i): charged, timed and interrupted
  // exactly as the same Write8 calls one by one. Stores onto plain storage
  // go in stretches that end at a page end, at the segment's end or at the
  // store after which an event comes due; the clock stays in a register
  // meanwhile. A device page takes its stores one by one.
  template <typename Value>
  void WriteRun8(uint16_t segment, uint16_t offset, uint16_t step, uint32_t count, Value value) {
    WriteRun<uint8_t>(segment, offset, step, count, value);
  }
  // `count` word stores at offset, offset + 2, ... of `segment`, as
  // WriteFar16 calls one by one.
  template <typename Value>
  void WriteRun16(uint16_t segment, uint16_t offset, uint32_t count, Value value) {
    WriteRun<uint16_t>(segment, offset, 2, count, value);
  }

  // `work` of the program's own and then a byte store (Spend(work), then
  // Write8), both at once when the store is onto plain storage and ends
  // before the next event: nothing can come between them then. False, with
  // nothing done, otherwise; the caller then goes step by step.
  bool WriteAfterWork8(uint16_t segment, uint16_t offset, Time work, uint8_t value) {
    const uint32_t linear = Linear(segment, offset);
    const MemoryPage& p = memory_.Page(linear);
    const Time end = now_ + work + p.write_cost;
    if (!p.direct || end >= scheduler_.next()) return false;
    now_ = end;
    p.direct[linear & kPageMask] = value;
    return true;
  }

  // Of `count` byte stores at offset, offset + step, ... of `segment`, each
  // after `work` of the program's own (as Spend(work) then Write8), the
  // i-th of bytes[i], the ones done before the next event comes due: all
  // on plain storage, as no interrupt or device event can come between
  // them. Returns how many (0 when the first is not on plain storage or
  // brings an event due); the caller goes on one by one from there.
  uint32_t WriteRunUntilEvent8(uint16_t segment, uint16_t offset, uint16_t step, uint32_t count, Time work,
                               const uint8_t* bytes) {
    const uint32_t linear = Linear(segment, offset);
    const MemoryPage& p = memory_.Page(linear);
    if (!p.direct || count == 0) return 0;
    uint32_t n = StoresInStorage(linear, memory_.StorageRun(linear), offset, step, 1, count);
    const Time cost = work + p.write_cost;
    const Time next = scheduler_.next();
    if (cost > 0) {
      const Time quiet = next > now_ ? (next - now_ - 1) / cost : 0;  // stores that end before it
      if (quiet < n) n = static_cast<uint32_t>(quiet);
    }
    uint8_t* const d = p.direct;
    uint32_t at = linear & kPageMask;
    for (uint32_t k = 0; k < n; ++k, at += step) d[at] = bytes[k];
    now_ += cost * n;
    return n;
  }

  // --- wait loops ---------------------------------------------------------
  // A wait on a port: reads `port` until the bits of `mask` in what it gives
  // equal `want`, and returns that read. In time, in where interrupts come
  // and in what a listener sees, the same as
  //   do v = In8(port); while ((v & mask) != want);
  // only the reads of a held byte that come before the next event are
  // counted out at once.
  uint8_t In8Until(uint16_t port, uint8_t mask, uint8_t want) {
    for (;;) {
      SkipHeldReads(port, mask, want);
      const uint8_t v = In8(port);
      if ((v & mask) == want) return v;
    }
  }
  // A wait on a word of memory: reads it until it gives something other
  // than `value`, and returns that read; the same as
  //   do v = ReadFar16(segment, offset); while (v == value);
  // with the reads of plain storage before the next event counted out.
  uint16_t ReadFar16While(uint16_t segment, uint16_t offset, uint16_t value) {
    for (;;) {
      SkipSameReads16(segment, offset, value);
      const uint16_t v = ReadFar16(segment, offset);
      if (v != value) return v;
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
  void SetVector(uint8_t n, InterruptHandler h) {
    cpu_.vectors[n] = h;
    if (n == kKeyboardVectorNumber) KeyboardVectorSet();
  }
  // Delivers every pending IRQ the flag and the PIC let through.
  void DeliverInterrupts();
  // IRQ 1's vector: the keyboard controller holds its byte while only the
  // BIOS's handler is there to drop it (machine/keyboard.h).
  static constexpr uint8_t kKeyboardVectorNumber = 0x09;
  void KeyboardVectorSet();
  // A software INT: flags pushed, flag cleared, handler called, flags popped.
  void CallInterrupt(uint8_t vector);
  // A far call with the flags pushed first, as a handler chains to the
  // previous one; the handler's IRET pops them.
  void CallHandlerAsInterrupt(InterruptHandler handler);

  // Runs the machine without accesses until `until` (busy waits, delays).
  void BusyWaitUntil(Time until);
  // Ends the program at `when` with code 0, as a scripted stop; an earlier
  // end already set stays in force.
  void HaltAt(Time when);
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
  DeviceWatch& device_watch() { return *device_watch_; }
  Gf1Card* gf1() { return gf1_; }  // null without a card
  void SetListener(PortListener* listener) { listener_ = listener; }
  PortListener* listener() const { return listener_; }
  uint64_t interrupts_delivered(int irq) const { return delivered_[irq & 7]; }

 private:
  static constexpr uint32_t kPageMask = (1u << MemoryMap::kPageBits) - 1;

  // How many of `left` stores of `width` bytes, `step` apart, from `linear`
  // (at `offset` of its segment) stay whole within the plain storage that
  // starts at its page (`storage` bytes) and within the segment.
  static uint32_t StoresInStorage(uint32_t linear, uint32_t storage, uint16_t offset, uint16_t step, uint32_t width,
                                  uint32_t left) {
    const uint32_t in_storage = storage - 1 - (linear & kPageMask);  // bytes after the first one
    const uint32_t in_segment = 0xFFFFu - offset;
    const uint32_t room = in_storage < in_segment ? in_storage : in_segment;
    if (room + 1 < width) return 0;
    const uint32_t fit = step == 0 ? left : (room + 1 - width) / step + 1;
    return fit < left ? fit : left;
  }
  // Shortens `n` stores of `cost` each to end at the one after which the
  // next event is due; true when it does.
  bool StoresBeforeEvent(Time cost, uint32_t& n) const {
    const Time next = scheduler_.next();
    if (next <= now_) {
      n = 1;
      return true;
    }
    if (cost == 0) return false;
    const Time until_event = (next - now_ - 1) / cost + 1;  // stores until now >= next
    if (until_event > n) return false;
    n = static_cast<uint32_t>(until_event);
    return true;
  }
  // The runs above, of byte or word stores `step` bytes apart.
  template <typename Word, typename Value>
  void WriteRun(uint16_t segment, uint16_t offset, uint16_t step, uint32_t count, Value value) {
    static_assert(sizeof(Word) == 1 || sizeof(Word) == 2);
    uint32_t i = 0;
    while (i < count) {
      const uint32_t linear = Linear(segment, offset);
      MemoryPage& p = memory_.Page(linear);
      uint32_t n = p.direct ? StoresInStorage(linear, memory_.StorageRun(linear), offset, step, sizeof(Word), count - i) : 0;
      if (n == 0) {
        if constexpr (sizeof(Word) == 1) {
          Write8(linear, value(i));
        } else {
          WriteFar16(segment, offset, value(i));
        }
        offset = static_cast<uint16_t>(offset + step);
        ++i;
        continue;
      }
      const bool event = StoresBeforeEvent(p.write_cost, n);
      // As in Write8, the store that brings an event due lands after it.
      const uint32_t before = event ? n - 1 : n;
      uint8_t* const d = p.direct;
      uint32_t at = linear & kPageMask;
      if constexpr (std::is_same_v<Value, ByteSource>) {
        static_assert(sizeof(Word) == 1);
        if (step == 1) {
          std::memcpy(d + at, value.bytes + i, before);  // a row straight from its buffer
        } else {
          for (uint32_t k = 0; k < before; ++k, at += step) d[at] = value(i + k);
        }
      } else if constexpr (std::is_same_v<Value, WordSource> && std::endian::native == std::endian::little) {
        std::memcpy(d + at, value.words + i, 2 * static_cast<size_t>(before));  // words as the PC stores them
      } else {
        for (uint32_t k = 0; k < before; ++k, at += step) {
          const Word v = value(i + k);
          d[at] = static_cast<uint8_t>(v);
          if constexpr (sizeof(Word) == 2) d[at + 1] = static_cast<uint8_t>(v >> 8);
        }
      }
      now_ += p.write_cost * n;
      if (event) {
        const Word last = value(i + before);
        ServiceEventsWithin(p.write_cost);
        const uint32_t last_at = Linear(segment, static_cast<uint16_t>(offset + before * step));
        MemoryPage& last_page = memory_.Page(last_at);  // the stretch may have crossed a page end
        if constexpr (sizeof(Word) == 1) {
          Store8(last_page, last_at, last);
        } else {
          Store16(last_page, last_at, last);
        }
      }
      offset = static_cast<uint16_t>(offset + n * step);
      i += n;
    }
  }
  // What a store does after its time is charged.
  void Store8(MemoryPage& p, uint32_t linear, uint8_t value) {
    if (p.direct) {
      p.direct[linear & kPageMask] = value;
    } else if (p.device) {
      p.device->Write8(linear, value);
    }
  }
  void Store16(MemoryPage& p, uint32_t linear, uint16_t value) {
    if (p.direct && (linear & kPageMask) != kPageMask) {
      p.direct[linear & kPageMask] = static_cast<uint8_t>(value);
      p.direct[(linear & kPageMask) + 1] = static_cast<uint8_t>(value >> 8);
    } else if (p.device) {
      p.device->Write16(linear, value);
    } else {
      WriteRaw8(linear, static_cast<uint8_t>(value));
      WriteRaw8(linear + 1, static_cast<uint8_t>(value >> 8));
    }
  }

  // The reads of a wait loop that cannot end it and come before the next
  // event: the time they take, and the listener's word of them.
  void SkipHeldReads(uint16_t port, uint8_t mask, uint8_t want);
  void SkipSameReads16(uint16_t segment, uint16_t offset, uint16_t value);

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
  DeviceWatch* device_watch_ = nullptr;
  Pic* pic_ = nullptr;
  Pit* pit_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  Bios* bios_ = nullptr;
  VgaCard* vga_ = nullptr;
  Dos* dos_ = nullptr;
  Runtime* runtime_ = nullptr;
  AnsiConsole* ansi_console_ = nullptr;
  Gf1Card* gf1_ = nullptr;
  EventHook halt_event_;
};

// Runs `entry` as the program: a return is a normal end with code 0.
// Returns what the program ended with.
ProgramTerminated RunProgram(Machine& machine, void (*entry)());

}  // namespace machine
