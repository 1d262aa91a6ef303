#include "machine/profile.h"

namespace machine {
namespace {

constexpr Time ns(uint64_t v) { return NanosecondsToUnits(v); }

std::vector<MachineProfile> BuildProfiles() {
  return {
      // A 386DX-33 with a 16-bit ISA VGA card.
      {.name = "386",
       .isa_port = ns(1200),     // ISA I/O cycle at 8 MHz plus bus synchronisation
       .video_port = ns(1000),   // the VGA sits on the same ISA bus
       .vram_write8 = ns(300),   // ISA video memory wait states dominate a byte store
       .vram_write16 = ns(360),  // one 16-bit ISA transfer
       .vram_read8 = ns(550),    // reads stall the CPU for the whole bus cycle
       .ram_access = ns(90),     // a few 386 clocks with cache misses
       .dos_call = ns(60000),    // INT 21h dispatch in real mode
       .dos_char = ns(220000),   // console driver drawing an 8x8 glyph by BIOS calls
       .bios_call = ns(40000),   // INT 10h entry, register save, dispatch
       .bios_tick = ns(12000)},  // INT 8: tick count, motor count, INT 1Ch, EOI
      // A 486DX2-66 with a local-bus VGA card: the default.
      {.name = "486",
       .isa_port = ns(1000),     // ISA I/O cycle; the CPU waits for the slow bus
       .video_port = ns(300),    // VLB cards answer port cycles much faster
       .vram_write8 = ns(85),    // posted VLB write plus the loop arithmetic around it
       .vram_write16 = ns(100),  // one VLB transfer
       .vram_read8 = ns(260),    // reads are not posted
       .ram_access = ns(30),     // cache hit at 66 MHz, a couple of clocks
       .dos_call = ns(20000),
       .dos_char = ns(70000),
       .bios_call = ns(15000),
       .bios_tick = ns(5000)},
      // A Pentium 90 with a PCI VGA card.
      {.name = "pentium",
       .isa_port = ns(1000),     // the ISA bus does not get faster with the CPU
       .video_port = ns(250),
       .vram_write8 = ns(40),    // PCI write buffers absorb byte stores
       .vram_write16 = ns(45),
       .vram_read8 = ns(200),
       .ram_access = ns(12),
       .dos_call = ns(8000),
       .dos_char = ns(28000),
       .bios_call = ns(6000),
       .bios_tick = ns(2000)},
  };
}

}  // namespace

const std::vector<MachineProfile>& MachineProfiles() {
  static const std::vector<MachineProfile> profiles = BuildProfiles();
  return profiles;
}

std::optional<MachineProfile> FindMachineProfile(std::string_view name) {
  for (const MachineProfile& p : MachineProfiles()) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

const MachineProfile& DefaultMachineProfile() { return MachineProfiles()[1]; }

}  // namespace machine
