// Row decoding, note start and the effect commands: the musical core of
// the player, run from PlayerTick in the timer interrupt.
#pragma once
#include <array>
#include <cstdint>

// Octave-0 periods of C..B, then C again for the semitone nibbles 12..15.
extern const std::array<uint16_t, 16> PeriodTable;

// The period of note byte `note` for a sample whose middle C plays at
// c2spd Hz; `previous` is kept when c2spd is 0.
uint16_t NotePeriodFor(uint8_t note, uint32_t c2spd, uint16_t previous);

// Tick 0: the row at ReadPos; leaves ReadPos on the next row.
void DecodeRow();
// Every other tick: the effects of the row that starts at RowStart.
void RunTickEffects();
// Starts the channel's note `offset` bytes into its sample frame.
void StartNote(uint8_t channel, uint32_t offset);
// Command Q: changes the volume, restarts the note, counts the retrigger.
void Retrigger(uint8_t channel);
