// An in-memory module with a header and instrument records only: what the
// beat flash reads.
#pragma once
#include <cstdint>
#include <vector>

#include "music/module.h"

namespace test {

class InstrumentsOnly {
 public:
  explicit InstrumentsOnly(uint16_t instruments)
      : header_(s3m::kHeaderSize, 0), records_(size_t{instruments} * s3m::kInstrumentSize + 1, 0) {
    header_[s3m::kInsNum] = static_cast<uint8_t>(instruments);
    header_[s3m::kInsNum + 1] = static_cast<uint8_t>(instruments >> 8);
    ResetModuleState();
    Module.ModuleHeader = header_.data();
    Module.Instruments = records_.data();
    Module.Loaded = true;
  }
  ~InstrumentsOnly() { ResetModuleState(); }
  uint8_t& NoteOnVolume(uint16_t instrument) { return InstrumentRecord(instrument)[s3m::kInsNoteOnVolume]; }

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> records_;
};

}  // namespace test
