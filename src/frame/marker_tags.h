// The tags of the markers the program sets for the run report. The host
// reads the report's figures from the marker log under these tags and from
// nothing else of the program.
#pragma once
#include <cstdint>

// Events (a time and three values).
constexpr uint16_t kRowStartMarker = 0x0501;  // order position, pattern number, row

// Counts.
constexpr uint16_t kNoteStartMarker = 0x0502;      // a note started a voice
constexpr uint16_t kPatternChangeMarker = 0x0503;  // the player moved to another order position
constexpr uint16_t kSlotServedMarker = 0x0301;     // an interrupt served the slot given as the index
constexpr uint16_t kSlotBusyMarker = 0x0302;       // an interrupt found its slot still being served

// States.
constexpr uint16_t kModuleLoadedMarker = 0x0504;   // 1 while a module is loaded and accepted
constexpr uint16_t kOrderPositionMarker = 0x0505;  // the order position the player is at
constexpr uint16_t kTimerServiceMarker = 0x0303;   // 1 while the service owns INT 8
constexpr uint16_t kFlashWriteMarker = 0x0304;     // 1 while the frame slot writes the flash colour
constexpr uint16_t kPlayerSlotMarker = 0x0506;     // the timer slot the player's tick runs on; 0 = none
constexpr uint16_t kPlayerPeriodMarker = 0x0507;   // the player slot's period in PIT counts, bits 0-15
constexpr uint16_t kPlayerPeriodHighMarker = 0x0508;  // and bits 16-31

// The slot numbers the served-slot counts are reported for: the timer
// service's whole table.
constexpr uint16_t kMarkedTimerSlots = 16;
