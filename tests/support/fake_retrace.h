// A stand-in for the VGA card's beam and DAC, for tests that need the
// retrace signal without a card: input status 1 at 0x3DA whose bit 3 follows
// the virtual clock, and a DAC at 0x3C8/0x3C9 that records every write.
//
// Frames are given by their lengths; the list's last length repeats. Each
// frame ends with its vertical retrace (its last two of 449 lines), so the
// time from the end of one retrace to the end of the next is exactly the
// next frame's length. The default is the 449-line 70.086 Hz frame.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace test {

class FakeRetrace final : public machine::PortDevice {
 public:
  static constexpr uint16_t kDacWriteIndex = 0x3C8;
  static constexpr uint16_t kDacData = 0x3C9;
  static constexpr uint16_t kInputStatus1 = 0x3DA;
  static constexpr uint64_t kLines = 449;
  static constexpr uint64_t kDisplayLines = 400;
  static constexpr uint64_t kSyncLines = 2;
  static constexpr machine::Time kStandardFrame = machine::kUnitsPerSecond * 1000 / 70086;

  static std::vector<machine::Time> FramesOfCounts(std::initializer_list<uint32_t> counts) {
    std::vector<machine::Time> frames;
    for (uint32_t c : counts) frames.push_back(machine::PitCountsToUnits(c));
    return frames;
  }

  explicit FakeRetrace(machine::Machine& m, std::vector<machine::Time> frames = {kStandardFrame})
      : machine_(m), frames_(std::move(frames)) {
    starts_.push_back(0);
    for (machine::Time f : frames_) starts_.push_back(starts_.back() + f);
    const machine::Time cost = m.profile().video_port;
    dac_ports_ = machine_.io().Claim(kDacWriteIndex, 2, this, cost);
    status_port_ = machine_.io().Claim(kInputStatus1, 1, this, cost);
  }

  machine::Time FrameLength(uint64_t k) const { return frames_[std::min<uint64_t>(k, frames_.size() - 1)]; }
  machine::Time FrameStart(uint64_t k) const {
    if (k < starts_.size()) return starts_[k];
    return starts_.back() + (k - frames_.size()) * frames_.back();
  }
  uint64_t FrameAt(machine::Time t) const {
    if (t < starts_.back()) {
      return static_cast<uint64_t>(std::upper_bound(starts_.begin(), starts_.end(), t) - starts_.begin()) - 1;
    }
    return frames_.size() + (t - starts_.back()) / frames_.back();
  }
  machine::Time SyncLength(uint64_t k) const { return FrameLength(k) * kSyncLines / kLines; }
  machine::Time RetraceStart(uint64_t k) const { return FrameStart(k + 1) - SyncLength(k); }
  bool InRetraceAt(machine::Time t) const { return t >= RetraceStart(FrameAt(t)); }
  // The latest retrace start at or before t.
  machine::Time LatestRetraceStart(machine::Time t) const {
    const uint64_t k = FrameAt(t);
    if (t >= RetraceStart(k)) return RetraceStart(k);
    return k == 0 ? 0 : RetraceStart(k - 1);
  }

  uint8_t In8(uint16_t port) override {
    if (port != kInputStatus1) return 0xFF;
    const machine::Time t = machine_.now();
    const uint64_t k = FrameAt(t);
    const machine::Time into = t - FrameStart(k);
    const bool displaying = into < FrameLength(k) * kDisplayLines / kLines;
    return static_cast<uint8_t>((InRetraceAt(t) ? 0x08 : 0) | (displaying ? 0 : 0x01));
  }
  void Out8(uint16_t port, uint8_t value) override {
    writes.push_back({machine_.now(), port, value});
    if (port == kDacWriteIndex) {
      index_ = value;
      component_ = 0;
    } else if (port == kDacData) {
      dac[index_][component_] = value;
      if (++component_ == 3) {
        component_ = 0;
        ++index_;
      }
    }
  }

  struct Write {
    machine::Time when;
    uint16_t port;
    uint8_t value;
  };
  std::vector<Write> writes;  // every DAC port write, in order
  std::array<std::array<uint8_t, 3>, 256> dac{};

 private:
  machine::Machine& machine_;
  std::vector<machine::Time> frames_;
  std::vector<machine::Time> starts_;  // start of each listed frame, and the end of the list
  uint8_t index_ = 0;
  int component_ = 0;
  machine::PortClaim dac_ports_;
  machine::PortClaim status_port_;
};

// A machine whose every access costs whole PIT counts, so that measurements
// made with the PIT come out exact rather than within a count.
inline machine::MachineProfile WholeCountProfile() {
  machine::MachineProfile p = machine::DefaultMachineProfile();
  p.name = "whole-count";
  p.isa_port = machine::PitCountsToUnits(1);
  p.video_port = machine::PitCountsToUnits(1);
  p.vram_write8 = p.vram_write16 = p.vram_read8 = machine::PitCountsToUnits(1);
  p.ram_access = machine::PitCountsToUnits(1);
  p.dos_call = p.dos_char = p.bios_call = machine::PitCountsToUnits(16);
  p.bios_tick = machine::PitCountsToUnits(6);
  return p;
}

}  // namespace test
