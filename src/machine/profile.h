// Machine profiles: what one access costs on the PC each profile stands for.
//
// Busy waits and drawing loops advance virtual time only through these costs,
// so the frame rate a part reaches follows from the profile, not from the
// speed of the host. The figures and the reason for each are in profile.cpp.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/time.h"

namespace machine {

struct MachineProfile {
  std::string name;
  Time isa_port;      // IN/OUT to an ISA card (PIT, PIC, keyboard, sound card)
  Time video_port;    // IN/OUT to the VGA card
  Time vram_write8;   // byte store to video memory, with the loop work around it
  Time vram_write16;  // word store to video memory
  Time vram_read8;    // byte load from video memory
  Time ram_access;    // a read of the BIOS data area, with the polling loop around it
  Time dos_call;      // entry and exit of a DOS function
  Time dos_char;      // one character through the console driver
  Time bios_call;     // entry and exit of a BIOS video function
  Time bios_tick;     // the BIOS's own timer interrupt handler
  Time rtl_random;    // one call of the run time's random generator
  Time instruction;   // one ordinary integer instruction, on average
};

const std::vector<MachineProfile>& MachineProfiles();
std::optional<MachineProfile> FindMachineProfile(std::string_view name);
const MachineProfile& DefaultMachineProfile();  // "486"

}  // namespace machine
