#include "music/loader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/exit_chain.h"
#include "frame/marker_tags.h"
#include "gus/gus_card.h"
#include "hidden/hidden_part.h"
#include "music/module.h"
#include "music/packed_rows.h"
#include "platform/dos.h"
#include "platform/marker.h"
#include "platform/runtime.h"
#include "vga/fill.h"

namespace {

constexpr uint8_t kUnsignedBias = 128;  // unsigned file samples become signed card samples
constexpr uint8_t kFrameZeros = 4;      // zero bytes on each side of a sample on the card

// The open music file. Every read after the header must get all it asks
// for: a short read means the file is cut short, or a pointer in it lies
// past its end, and the module is then rejected.
struct ModuleFile {
  int handle = 0;

  bool Seek(uint32_t position) const { return DosSeek(handle, position) == 0; }
  bool Read(void* buffer, uint16_t count) const {
    uint16_t got = 0;
    return DosRead(handle, static_cast<uint8_t*>(buffer), count, &got) == 0 && got == count;
  }
  bool ReadWordAt(uint32_t position, uint16_t* value) const {
    uint8_t bytes[2];
    if (!Seek(position) || !Read(bytes, 2)) return false;
    *value = ReadWord(bytes);
    return true;
  }
};

void WriteNumber(uint32_t n) { ConsoleWrite(std::to_string(n)); }

uint8_t* AllocateBlock(uint32_t size) { return static_cast<uint8_t*>(HeapAllocate(size)); }

// Heap the show takes after the module is loaded: the exit records of the
// timer service and the player, and the hidden part's cloud and figures.
constexpr uint32_t kHeapTakenAfterLoading = 2 * sizeof(ExitNode) + kHiddenPartHeapBytes;

// A block's share of the heap, counted in whole 16-byte paragraphs: never
// less than the heap takes for it.
uint32_t HeapShare(uint32_t size) { return (std::max<uint32_t>(size, 1) + 15) / 16 * 16; }

// Why the module was not loaded: empty while it loads.
struct LoadFailure {
  std::string reason;
  bool failed() const { return !reason.empty(); }
};

std::string CutShortAt(const std::string& what) { return "is cut short at " + what; }

// Whether a module block of `size` bytes leaves the free heap the rest of
// the show needs. Each block is weighed before it is taken; when one does
// not fit, the reason is set and the module is refused as a whole, before
// the heap runs out.
bool RoomForModuleBlock(uint32_t size, const std::string& what, LoadFailure* failure) {
  const uint32_t free_bytes = HeapFreeBytes();
  const uint32_t spare = free_bytes > kHeapTakenAfterLoading ? free_bytes - kHeapTakenAfterLoading : 0;
  if (HeapShare(size) <= spare) return true;
  failure->reason = "is too big for memory at " + what + " (" + std::to_string(size) + " bytes asked, " +
                    std::to_string(spare) + " left for music)";
  return false;
}

uint8_t* TakeModuleBlock(uint32_t size, const std::string& what, LoadFailure* failure) {
  return RoomForModuleBlock(size, what, failure) ? AllocateBlock(size) : nullptr;
}

// A channel's pan from the file's pan table. A byte without bit 5 (and a
// stereo module without a pan table) carries no pan: the channel then sits on the side its channel setting names (0-7
// left, 8-15 right, whether muted or not), and only a channel whose setting
// names no side (a synthesiser channel, an unused one) gets the alternating
// stereo default.
uint8_t StoredPan(uint8_t stored, int channel, uint8_t setting) {
  constexpr uint8_t kPanGiven = 0x20;
  constexpr uint8_t kMuted = 0x80;
  constexpr uint8_t kFirstRightSetting = 8;
  constexpr uint8_t kLastSampleSetting = 15;
  constexpr uint8_t kLeft = 3;
  constexpr uint8_t kRight = 12;
  if (stored & kPanGiven) return stored;
  const uint8_t side = setting & static_cast<uint8_t>(~kMuted);
  if (side <= kLastSampleSetting) return side < kFirstRightSetting ? kLeft : kRight;
  return channel % 2 == 0 ? kRight : kLeft;
}

void FillPanTable(const ModuleFile& file, uint32_t pan_table_offset, bool* ok) {
  const uint8_t* header = Module.ModuleHeader;
  Module.PanTable = AllocateBlock(32);
  const bool stereo = header[s3m::kMasterVolume] & 0x80;
  if (stereo && header[s3m::kDefaultPanFlag] == s3m::kPanTableFollows) {
    if (!file.Seek(pan_table_offset) || !file.Read(Module.PanTable, 32)) {
      *ok = false;
      return;
    }
    for (int c = 0; c < 32; ++c) {
      Module.PanTable[c] = StoredPan(Module.PanTable[c], c, header[s3m::kChannelSettings + c]);
    }
  } else if (stereo) {
    // No pan table: each channel on the side its setting names, as a pan
    // byte without bit 5 is read.
    for (int c = 0; c < 32; ++c) Module.PanTable[c] = StoredPan(0, c, header[s3m::kChannelSettings + c]);
  } else {
    FillWords(Module.PanTable, 16, 0x0707);
  }
}

// Reads `count` samples of 16-bit data and keeps the high byte of each,
// as an unsigned 8-bit sample; uploads them in buffer-sized pieces.
bool UploadWideSample(const ModuleFile& file, uint32_t address, uint16_t count) {
  const bool signed_data = ReadWord(Module.ModuleHeader + s3m::kSampleFormat) == s3m::kSignedSamples;
  const uint8_t to_unsigned = signed_data ? 0x80 : 0x00;
  constexpr uint16_t kPiece = kTransferBufferSize / 2;
  uint8_t* buffer = Module.TransferBuffer;
  for (uint16_t done = 0; done < count;) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count - done, kPiece));
    if (!file.Read(buffer, static_cast<uint16_t>(n * 2))) return false;
    for (uint16_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(buffer[2 * i + 1] ^ to_unsigned);
    GusUpload(buffer, address + done, n, kUnsignedBias);
    done = static_cast<uint16_t>(done + n);
  }
  return true;
}

// Places one sample instrument's data in card memory, in a frame of four
// zero bytes, the samples as 8-bit signed bytes, and four zero bytes.
// A stereo sample keeps its left channel (stored first), a 16-bit sample
// its high bytes; a sample longer than the transfer buffer is cut there.
bool UploadSample(const ModuleFile& file, uint8_t* record) {
  const uint32_t length = ReadDword(record + s3m::kInsLength);
  const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(length, kTransferBufferSize));
  const uint32_t address = Module.NextCardAddress;
  if (address + count + 2 * kFrameZeros > kCardMemorySize) {
    // No room left on the card: the instrument stays silent rather than
    // overwrite the samples at the bottom of card memory.
    record[s3m::kInsType] = 0;
    return true;
  }
  WriteDword(record + s3m::kInsSampleAddress, address);
  const uint32_t data_offset =
      ((static_cast<uint32_t>(record[s3m::kInsDataHigh]) << 16) + ReadWord(record + s3m::kInsDataLow)) * 16;
  if (!file.Seek(data_offset)) return false;
  const bool wide = record[s3m::kInsFlags] & s3m::kFlag16Bit;
  if (!wide && !file.Read(Module.TransferBuffer, count)) return false;
  for (uint32_t i = 0; i < kFrameZeros; ++i) GusPoke(address + i, 0);
  if (wide) {
    if (!UploadWideSample(file, address + kFrameZeros, count)) return false;
  } else if (count != 0) {
    GusUpload(Module.TransferBuffer, address + kFrameZeros, count, kUnsignedBias);
  }
  Module.NextCardAddress = address + count + 2 * kFrameZeros;
  for (uint32_t i = kFrameZeros; i > 0; --i) GusPoke(Module.NextCardAddress - i, 0);
  if (count < length) {
    // The loop stays inside what reached the card.
    for (uint16_t field : {s3m::kInsLoopBegin, s3m::kInsLoopEnd}) {
      WriteDword(record + field, std::min<uint32_t>(ReadDword(record + field), count));
    }
  }
  WriteDword(record + s3m::kInsLength, count + kFrameZeros);
  return true;
}

// A pattern block of the stored length `length`, read from the file, in
// a block 2 bytes longer where the 64th row's end byte lies exactly 2
// bytes past that length and the file holds them: some trackers wrote the
// length without counting the length word itself, and their last row's
// entries would otherwise be lost. A pattern whose rows end anywhere else
// keeps its stored length. The block's length word says how many bytes it
// holds. Nil, with the failure set, when the file is cut short or the heap
// has no room for the stored length.
uint8_t* ReadPatternBlock(const ModuleFile& file, uint16_t length, const std::string& what, LoadFailure* failure) {
  constexpr uint16_t kUncountedWord = 2;
  uint8_t* block = TakeModuleBlock(length, what, failure);
  if (!block) return nullptr;
  if (!file.Read(block, length)) {
    failure->reason = CutShortAt(what);
    return nullptr;
  }
  if (PackedRowsEnd(block, length) != 0 || length > 0xFFFF - kUncountedWord) return block;
  uint8_t tail[kUncountedWord];
  uint16_t got = 0;
  if (DosRead(file.handle, tail, kUncountedWord, &got) != 0 || got != kUncountedWord) return block;
  const auto extended = static_cast<uint16_t>(length + kUncountedWord);
  LoadFailure no_room;  // without room for the longer block, the stored length stands
  if (!RoomForModuleBlock(extended, what, &no_room)) return block;
  uint8_t* longer = AllocateBlock(extended);
  std::memcpy(longer, block, length);
  std::memcpy(longer + length, tail, kUncountedWord);
  if (PackedRowsEnd(longer, extended) != extended) {
    HeapRelease(longer, extended);
    return block;
  }
  HeapRelease(block, length);
  longer[0] = static_cast<uint8_t>(extended);
  longer[1] = static_cast<uint8_t>(extended >> 8);
  return longer;
}

// Pattern i: nil for a parapointer of 0, else its block. A stored length
// too short for the length word itself holds no rows and is kept as an
// empty pattern.
void LoadPattern(const ModuleFile& file, uint32_t pattern_table, uint32_t i, LoadFailure* failure) {
  Module.PatternTable[i] = nullptr;
  const std::string what = "pattern " + std::to_string(i);
  const auto cut_short = [&] { failure->reason = CutShortAt(what); };
  uint16_t pointer = 0;
  if (!file.ReadWordAt(pattern_table + i * 2, &pointer)) return cut_short();
  if (pointer == 0) return;
  const uint32_t offset = uint32_t{pointer} * 16;
  uint16_t length = 0;
  if (!file.ReadWordAt(offset, &length)) return cut_short();
  if (length < 2) return;
  if (!file.Seek(offset)) return cut_short();
  Module.PatternTable[i] = ReadPatternBlock(file, length, what, failure);
}

// Everything after the accepted header. Returns false, with the failure's
// reason set, when the file is cut short or asks for more heap than the
// show can spare.
bool LoadModuleBody(const ModuleFile& file, LoadFailure* failure) {
  const uint16_t orders = OrdNum();
  const uint16_t instruments = InsNum();
  const uint16_t patterns = PatNum();

  Module.OrderList = TakeModuleBlock(orders, "the order list", failure);
  if (!Module.OrderList) return false;
  if (!file.Read(Module.OrderList, orders)) {
    failure->reason = CutShortAt("the order list");
    return false;
  }

  const uint8_t* header = Module.ModuleHeader;
  size_t name_length = 0;
  while (name_length < s3m::kHeaderSize && header[name_length] != 0) ++name_length;
  ConsoleWrite(std::string_view(reinterpret_cast<const char*>(header), name_length));
  ConsoleWriteLine();
  ConsoleWriteLine();
  WriteNumber(instruments);
  ConsoleWriteLine(" instruments");
  WriteNumber(patterns);
  ConsoleWriteLine(" patterns");
  WriteNumber(orders);
  ConsoleWriteLine(" orders");

  const uint32_t instrument_table = s3m::kHeaderSize + uint32_t{orders};
  const uint32_t pattern_table = instrument_table + 2 * uint32_t{instruments};
  const uint32_t pan_table = pattern_table + 2 * uint32_t{patterns};

  if (!RoomForModuleBlock(32, "the pan table", failure)) return false;
  bool ok = true;
  FillPanTable(file, pan_table, &ok);
  if (!ok) {
    failure->reason = CutShortAt("the pan table");
    return false;
  }

  ConsoleWrite("loading instruments");
  Module.NextCardAddress = kFirstCardAddress;
  Module.Instruments = TakeModuleBlock(uint32_t{instruments} * s3m::kInstrumentSize, "the instruments", failure);
  if (!Module.Instruments) return false;
  for (uint32_t n = 1; n <= instruments; ++n) {
    uint8_t* record = InstrumentRecord(static_cast<uint16_t>(n));
    uint16_t pointer = 0;
    if (!file.ReadWordAt(instrument_table + (n - 1) * 2u, &pointer) || !file.Seek(uint32_t{pointer} * 16) ||
        !file.Read(record, s3m::kInstrumentSize)) {
      failure->reason = CutShortAt("instrument " + std::to_string(n));
      return false;
    }
    ConsoleWrite(".");
    if (record[s3m::kInsType] == s3m::kSampleInstrument && !UploadSample(file, record)) {
      failure->reason = CutShortAt("the sample of instrument " + std::to_string(n));
      return false;
    }
  }
  ConsoleWriteLine();

  ConsoleWrite("loading patterns");
  for (uint32_t i = 0; i < patterns; ++i) {
    // Patterns past the table's 100 are counted, not kept: the player
    // treats their numbers as empty patterns.
    if (i < s3m::kMaxPatterns) {
      LoadPattern(file, pattern_table, i, failure);
      if (failure->failed()) return false;
    }
    ConsoleWrite(".");
  }
  ConsoleWriteLine();
  WriteNumber(HeapFreeBytes());
  ConsoleWriteLine(" bytes free after loading module");
  return true;
}

void ReleaseTransferBuffer() {
  HeapRelease(Module.TransferBuffer, kTransferBufferSize);
  Module.TransferBuffer = nullptr;
}

}  // namespace

void LoadModule(std::string_view name, std::string_view without_it) {
  Module.Loaded = false;
  MarkState(kModuleLoadedMarker, 0);
  Module.TransferBuffer = AllocateBlock(kTransferBufferSize);
  ModuleFile file;
  // The person running the program hears why there is no music; only a
  // song that is not there at all goes without a word.
  auto say = [&](const std::string& what) {
    HostDiagnostic("music module '" + std::string(name) + "' " + what + "; " + std::string(without_it));
  };
  const int opened = name.empty() ? kDosFileNotFound : DosOpen(name, &file.handle);
  if (opened != 0) {
    if (opened != kDosFileNotFound) say("cannot be read");
    ReleaseTransferBuffer();
    return;
  }
  WriteNumber(HeapFreeBytes());
  ConsoleWriteLine(" bytes free before loading module");

  Module.ModuleHeader = AllocateBlock(s3m::kHeaderSize);
  uint16_t got = 0;
  const uint8_t* header = Module.ModuleHeader;
  if (DosRead(file.handle, Module.ModuleHeader, s3m::kHeaderSize, &got) != 0 || got < s3m::kHeaderSize ||
      header[s3m::kFileType] != s3m::kModuleFileType || std::memcmp(header + s3m::kSignature, "SCRM", 4) != 0) {
    say("is not an S3M module");
    DosClose(file.handle);
    ReleaseTransferBuffer();
    return;
  }

  LoadFailure failure;
  if (LoadModuleBody(file, &failure)) {
    Module.Loaded = true;
    MarkState(kModuleLoadedMarker, 1);
  } else {
    say(failure.reason);
  }
  DosClose(file.handle);
  ReleaseTransferBuffer();
}
