// Follows a run for the inside view: at each frame it is given, it reads
// the machine's state and what happened since the last one, and brings the
// model up to date. Between frames it keeps what only following tells:
// the speed and tempo the played rows set, the channel each voice was
// started for, the timer slots whose handlers draw the flash or play rows.
//
// Which channel a voice plays for is learned from timing alone: the voices
// started after a row began, in order, belong to that row's notes in
// channel order, as the player starts them.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "machine/frame_sink.h"
#include "machine/machine.h"
#include "player/inside_view/inside_model.h"
#include "player/inside_view/module_rows.h"

namespace player {

class InsideTracker {
 public:
  // `module_name`: the DOS file whose rows are shown. `part_names`: the
  // show's part sequence when known beforehand; otherwise the parts the
  // run has entered so far.
  explicit InsideTracker(std::string module_name, std::vector<std::string> part_names = {});

  // What a run the view may watch must record from its start: the device
  // watch and the bytes DOS serves. Neither changes the run.
  static void PrepareMachine(machine::Machine& pc);
  // The per-voice scopes, kept only while the view is shown.
  static void ShowScopes(machine::Machine& pc, bool on);

  // The model at `frame`, which the machine has just completed.
  const InsideModel& Update(machine::Machine& pc, const machine::Frame& frame);
  const InsideModel& model() const { return model_; }

 private:
  void ReadModule(machine::Machine& pc);
  void FollowRows(machine::Machine& pc, machine::Time now);
  void AssignVoiceStarts(const machine::DeviceWatch& watch, machine::Time until);
  void FillPattern();
  void FillVoices(machine::Machine& pc);
  void FillTimeLine(machine::Machine& pc, const machine::Frame& frame);
  void FillPalette(machine::Machine& pc, const machine::Frame& frame);
  void FillParts(machine::Machine& pc);

  std::string module_name_;
  std::vector<std::string> part_names_;
  ModuleRows rows_;
  uint64_t reads_seen_ = 0;  // the reads of the file the rows were read after

  // Following the rows.
  size_t next_event_ = 0;
  bool row_known_ = false;
  int order_ = 0, pattern_ = 0, row_ = 0;
  int speed_ = 0, tempo_ = 0;
  std::array<uint8_t, ModuleRows::kChannels> channel_instrument_{};
  std::vector<int> row_note_channels_;  // the playing row's notes, in channel order
  size_t starts_in_row_ = 0;
  machine::Time assigned_until_ = 0;
  static constexpr int kVoices = 32;
  std::array<int, kVoices> voice_channel_{};
  std::array<uint8_t, kVoices> voice_instrument_{};

  InsideModel model_;
};

}  // namespace player
