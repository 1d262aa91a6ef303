// The player's clock: a timer slot at the song's tempo that counts ticks
// and rows, walks the order list and hands each tick to the row decoder.
#pragma once

// Arms the player's slot and registers StopPlayer; does nothing without a
// loaded module.
void StartPlayer();
// The slot handler: one tick of the song.
void PlayerTick();
// Shutdown: the slot cleared, the voices silenced, the card reset.
void StopPlayer();
