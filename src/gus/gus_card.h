// GF1 card detection, reset and sample memory, through I/O ports only.
// Every operation returns at once when GusBase is 0 (no card).
#pragma once
#include <cstdint>

struct GusCardState {
  uint16_t GusBase = 0;  // I/O base of the card; 0 = no card found
};
inline GusCardState GusCard{};

inline void ResetGusCardState() { GusCard = GusCardState{}; }

void GusDelay();
uint8_t GusPeek(uint32_t address);  // 0 without a card
void GusPoke(uint32_t address, uint8_t value);
bool GusProbe(uint16_t port);
bool GusDetect();
// count bytes from source to card memory from address on, each minus bias.
// A count of 0 uploads nothing.
void GusUpload(const uint8_t* source, uint32_t address, uint16_t count, uint8_t bias);
void SetActiveVoices(int16_t highest_voice);
void GusInit();
