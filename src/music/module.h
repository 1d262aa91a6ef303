// The in-memory module: what the loader keeps of the music file.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace s3m {
constexpr uint16_t kHeaderSize = 96;
constexpr uint16_t kOrdNum = 32;        // header word offsets
constexpr uint16_t kInsNum = 34;
constexpr uint16_t kPatNum = 36;
constexpr uint16_t kInitialSpeed = 49;  // header byte offsets
constexpr uint16_t kInitialTempo = 50;
constexpr uint16_t kInstrumentSize = 80;
constexpr uint16_t kInsType = 0;          // instrument record offsets
constexpr uint16_t kInsLength = 16;
constexpr uint16_t kInsLoopBegin = 20;
constexpr uint16_t kInsLoopEnd = 24;
constexpr uint16_t kInsVolume = 28;
constexpr uint16_t kInsFlags = 31;
constexpr uint16_t kInsC2Spd = 32;
constexpr uint16_t kInsNoteOnVolume = 42;
constexpr uint16_t kInsSampleAddress = 44;
constexpr int kMaxPatterns = 100;
}  // namespace s3m

struct ModuleState {
  uint8_t* ModuleHeader = nullptr;  // the 96 header bytes as read; nil = no module
  uint8_t* OrderList = nullptr;
  uint8_t* Instruments = nullptr;   // InsNum records of 80 bytes, instrument 1 first
  std::array<uint8_t*, s3m::kMaxPatterns> PatternTable{};  // packed patterns, length word included
  uint8_t* PanTable = nullptr;      // initial pan of channels 0..31
  uint32_t NextCardAddress = 0;
  uint8_t* TransferBuffer = nullptr;
  bool Loaded = false;              // the whole module was read and accepted
};
inline ModuleState Module{};

inline void ResetModuleState() { Module = ModuleState{}; }

inline uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadDword(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void WriteDword(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t InsNum() { return ReadWord(Module.ModuleHeader + s3m::kInsNum); }
inline uint8_t* InstrumentRecord(uint16_t number) {  // 1-based
  return Module.Instruments + (number - 1) * s3m::kInstrumentSize;
}
