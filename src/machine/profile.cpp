#include "machine/profile.h"

namespace machine {
namespace {

constexpr Time ns(uint64_t v) { return NanosecondsToUnits(v); }

std::vector<MachineProfile> BuildProfiles() {
  return {
      // A 386DX-33 with a 16-bit ISA VGA card: a full screen of byte stores
      // takes about 19 ms, a little slower than the display's 70 Hz.
      {.name = "386",
       .isa_port = ns(1200),     // ISA I/O cycle at 8 MHz plus bus synchronisation
       .video_port = ns(1000),   // the VGA sits on the same ISA bus
       .vram_write8 = ns(300),   // ISA video memory wait states dominate a byte store
       .vram_write16 = ns(360),  // one 16-bit ISA transfer
       .vram_read8 = ns(550),    // reads stall the CPU for the whole bus cycle
       .ram_access = ns(2500),   // a tick-count poll: the compare loop around it runs ~30 instructions
       .dos_call = ns(60000),    // INT 21h dispatch in real mode
       .dos_char = ns(220000),   // console driver drawing an 8x8 glyph by BIOS calls
       .bios_call = ns(40000),   // INT 10h entry, register save, dispatch
       .bios_tick = ns(12000),   // INT 8: tick count, motor count, INT 1Ch, EOI
       .rtl_random = ns(3600),   // seed step and range scaling: four 16-bit MULs of 9-22 clocks
       .instruction = ns(120)},  // about 4 clocks at 33 MHz
      // A 486DX2-66 with a local-bus VGA card: the default. A full screen
      // of byte stores (64,000) takes about 5.5 ms, some 180 a second
      // against the 70 Hz display, so a program drawing without a retrace
      // wait tears and flickers; a random number costs as much as 18 stores,
      // a plotting procedure call (~24 instructions) as much as 8.
      {.name = "486",
       .isa_port = ns(1000),     // ISA I/O cycle; the CPU waits for the slow bus
       .video_port = ns(300),    // VLB cards answer port cycles much faster
       .vram_write8 = ns(85),    // posted VLB write plus the loop arithmetic around it
       .vram_write16 = ns(100),  // one VLB transfer
       .vram_read8 = ns(260),    // reads are not posted
       .ram_access = ns(700),    // a tick-count poll with its compare loop: ~45 clocks at 66 MHz
       .dos_call = ns(20000),
       .dos_char = ns(70000),
       .bios_call = ns(15000),
       .bios_tick = ns(5000),
       .rtl_random = ns(1500),   // ~100 clocks: MULs of 13-26 clocks each
       .instruction = ns(30)},   // about 2 clocks at 66 MHz
      // A Pentium 90 with a PCI VGA card: some 390 full screens a second.
      {.name = "pentium",
       .isa_port = ns(1000),     // the ISA bus does not get faster with the CPU
       .video_port = ns(250),
       .vram_write8 = ns(40),    // PCI write buffers absorb byte stores
       .vram_write16 = ns(45),
       .vram_read8 = ns(200),
       .ram_access = ns(350),    // the same poll loop, mostly paired instructions
       .dos_call = ns(8000),
       .dos_char = ns(28000),
       .bios_call = ns(6000),
       .bios_tick = ns(2000),
       .rtl_random = ns(800),    // ~70 clocks: MUL takes 11 clocks on the Pentium
       .instruction = ns(13)},   // about 1.2 clocks at 90 MHz, some instructions paired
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
