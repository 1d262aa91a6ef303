// The emulated PC with all its devices: the core (clock, buses, interrupt
// flag, access paths) and the headers of every device on the motherboard,
// for the host and the tests that reach into them.
#pragma once
#include "machine/ansi_console.h"
#include "machine/bios.h"
#include "machine/bios_console.h"
#include "machine/device_watch.h"
#include "machine/dos.h"
#include "machine/gf1_card.h"
#include "machine/keyboard.h"
#include "machine/machine_core.h"
#include "machine/marker_log.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "machine/profile.h"
#include "machine/runtime.h"
#include "machine/vga_card.h"
