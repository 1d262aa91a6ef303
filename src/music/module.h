// The in-memory module: what the loader keeps of the music file.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace s3m {
constexpr uint16_t kHeaderSize = 96;
constexpr uint16_t kFileType = 29;      // header byte offsets
constexpr uint16_t kOrdNum = 32;        // header word offsets
constexpr uint16_t kInsNum = 34;
constexpr uint16_t kPatNum = 36;
constexpr uint16_t kSampleFormat = 42;  // word: 1 = signed samples, 2 = unsigned
constexpr uint16_t kSignature = 44;     // "SCRM"
constexpr uint16_t kInitialSpeed = 49;  // header byte offsets
constexpr uint16_t kInitialTempo = 50;
constexpr uint16_t kMasterVolume = 51;  // bit 7 = stereo
constexpr uint16_t kDefaultPanFlag = 53;
constexpr uint16_t kChannelSettings = 64;  // 32 bytes: 0-7 left, 8-15 right, bit 7 = muted, 255 = unused
constexpr uint8_t kModuleFileType = 16;
constexpr uint8_t kPanTableFollows = 252;
constexpr uint16_t kSignedSamples = 1;

constexpr uint16_t kInstrumentSize = 80;
constexpr uint16_t kInsType = 0;          // instrument record offsets
constexpr uint16_t kInsDataHigh = 13;     // sample data parapointer, bits 16-23
constexpr uint16_t kInsDataLow = 14;      // sample data parapointer, bits 0-15
constexpr uint16_t kInsLength = 16;
constexpr uint16_t kInsLoopBegin = 20;
constexpr uint16_t kInsLoopEnd = 24;
constexpr uint16_t kInsVolume = 28;
constexpr uint16_t kInsFlags = 31;
constexpr uint16_t kInsC2Spd = 32;
constexpr uint16_t kInsNoteOnVolume = 42;
constexpr uint16_t kInsSampleAddress = 44;
constexpr uint8_t kSampleInstrument = 1;
constexpr uint8_t kFlagLoop = 0x01;
constexpr uint8_t kFlagStereo = 0x02;
constexpr uint8_t kFlag16Bit = 0x04;

constexpr int kMaxPatterns = 100;
constexpr uint8_t kMaxVolume = 64;
constexpr uint8_t kOrderSkip = 254;
constexpr uint8_t kOrderEnd = 255;
}  // namespace s3m

// The first sample frame's card address, and the size of the block each
// sample passes through on its way from the file to the card.
constexpr uint32_t kFirstCardAddress = 10000;
constexpr uint16_t kTransferBufferSize = 65528;
// The card decodes 20 address bits: a frame must end below 1 MB.
constexpr uint32_t kCardMemorySize = 0x100000;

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
inline uint16_t OrdNum() { return ReadWord(Module.ModuleHeader + s3m::kOrdNum); }
inline uint16_t InsNum() { return ReadWord(Module.ModuleHeader + s3m::kInsNum); }
inline uint16_t PatNum() { return ReadWord(Module.ModuleHeader + s3m::kPatNum); }
// Pattern numbers below this have an entry in PatternTable.
inline uint16_t PlayablePatterns() { return std::min<uint16_t>(PatNum(), s3m::kMaxPatterns); }
inline uint8_t* InstrumentRecord(uint16_t number) {  // 1-based
  return Module.Instruments + (number - 1) * s3m::kInstrumentSize;
}
// A packed pattern block holds exactly its stored length, length word included.
inline uint16_t PatternBlockLength(const uint8_t* pattern) { return ReadWord(pattern); }
