// The hidden point-cloud part: a planar 256-colour screen of 320x480 at 60
// frames per second, on which the cloud leaves fading trails whose colours
// come from a palette window that rotates by one entry per frame.
#pragma once
#include <array>
#include <cstdint>

#include "hidden/point_cloud.h"

struct HiddenPartState {
  // 512 RGB entries, DAC levels 0..63; entries 256..511 repeat 0..255 so
  // that a window of 255 entries can start at any of the first 256.
  std::array<uint8_t, 1536> CloudPalette{};
  uint8_t CloudFrame = 0;   // frames drawn, wrapping at 256
  uint16_t FadeCursor = 0;  // plane offset of the line FadeTrails visits next
};
inline HiddenPartState Hidden{};

inline void ResetHiddenPartState() { Hidden = HiddenPartState{}; }

// Heap the part takes when it starts: the 64000-byte cloud and five figures
// of 14400 bytes.
constexpr uint32_t kHiddenPartHeapBytes = 64000 + 5 * 14400;

// The whole part: set-up and the 2096 frames of the choreography.
void HiddenPart();
// Mode 12h reprogrammed for unchained 256-colour pixels, 128 bytes per
// line, attribute palette 0..15 passing pixel values straight to the DAC.
void SetPlanar320x480();
// The white head entries and the fourteen fading colours, in both halves.
void FillCloudPalette();
// n frames that move the cloud by its steps, then draw it; nothing for n < 1.
void MoveFrames(int16_t n);
// n frames that draw the cloud where it stands; nothing for n < 1.
void HoldFrames(int16_t n);
