// The player's clock: a timer slot at the song's tempo that counts ticks
// and rows, walks the order list and hands each tick to the row decoder.
#pragma once
#include <cstdint>

#include "music/packed_rows.h"

constexpr uint8_t kRowsPerPattern = s3m::kRowsPerPattern;

// Arms the player's slot and registers StopPlayer; does nothing without a
// loaded module.
void StartPlayer();
// The player slot's period, written in place as a new tempo asks (the
// service takes it up from the slot's next service on); nothing without a
// slot.
void SetPlayerTickPeriod(uint32_t period);
// The slot handler: one tick of the song.
void PlayerTick();
// Shutdown: the slot cleared, the voices silenced, the card reset.
void StopPlayer();
// The pattern at order position `pos`, or nil: an end marker, a skip
// marker, a number without a pattern, or a position past the order list.
const uint8_t* PatternAtOrder(uint8_t pos);
// The order position the next pattern change moves to: the next one, past
// skip markers.
uint8_t OrderAfterChange();
