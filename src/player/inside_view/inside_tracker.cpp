/*
 * Brings the inside view's model up to date at each frame from the machine's logs and registers.
 * Update first rereads the module if more of it was served, then follows the row markers and
 * matches voice starts to channels, and then fills the panels from those results. The place in the
 * marker log, the row, speed, tempo and voice owners carry over between calls, so frames must come
 * in time order. The learned timer slots and the BIOS tick rate carry over inside the model
 * itself.
 */
#include "player/inside_view/inside_tracker.h"

#include <algorithm>
#include <cmath>

#include "frame/marker_tags.h"

namespace player {
namespace {

using machine::Time;

constexpr int kRowsAround = 8;
constexpr int kTimeLineFrames = 3;
constexpr uint8_t kSetSpeed = 1;   // A
constexpr uint8_t kSetTempo = 20;  // T
constexpr uint8_t kHighestSpeed = 127;
constexpr int kTimerIrq = 0;
constexpr int kKeyboardIrq = 1;

bool Within(Time t, const machine::WatchedInterrupt& i) { return t >= i.when && t <= i.end; }

}  // namespace

// Maps from..to onto columns 0..width - 1 and clamps times outside. On an axis from 0 to 300 and
// 960 pixels wide, time 150 gives 479.5 + 0.5 = column 480. An empty axis gives 0 before the
// division can fail.
int TimeLinePanel::X(Time t, int width) const {
  if (to <= from || t <= from) return 0;
  if (t >= to) return width - 1;
  return static_cast<int>(static_cast<double>(t - from) * (width - 1) / static_cast<double>(to - from) + 0.5);
}

InsideTracker::InsideTracker(std::string module_name, std::vector<std::string> part_names)
    : module_name_(std::move(module_name)), part_names_(std::move(part_names)) {
  voice_channel_.fill(-1);
}

void InsideTracker::PrepareMachine(machine::Machine& pc) {
  pc.device_watch().SetOn(true);
  pc.dos().KeepServedBytes(true);
}

void InsideTracker::ShowScopes(machine::Machine& pc, bool on) {
  if (pc.gf1()) pc.gf1()->SetScopes(on);
}

const InsideModel& InsideTracker::Update(machine::Machine& pc, const machine::Frame& frame) {
  model_.show_seconds = machine::UnitsToSeconds(frame.time);
  ReadModule(pc);
  FollowRows(pc, frame.time);
  FillPattern();
  FillVoices(pc);
  FillTimeLine(pc, frame);
  FillPalette(pc, frame);
  FillParts(pc);
  return model_;
}

void InsideTracker::ReadModule(machine::Machine& pc) {
  const machine::ServedFile& file = pc.dos().Served(module_name_);
  // The loader reads the file in pieces, in any order: read it again
  // whenever more was served.
  if (file.reads == reads_seen_) return;
  reads_seen_ = file.reads;
  rows_.Read(file.bytes);
}

void InsideTracker::FollowRows(machine::Machine& pc, Time now) {
  const std::vector<machine::MarkedEvent>& events = pc.markers().events();
  // next_event_ outlives the call, so each marker is handled once; those later than `now` wait for
  // a later frame.
  for (; next_event_ < events.size() && events[next_event_].when <= now; ++next_event_) {
    const machine::MarkedEvent& e = events[next_event_];
    if (e.tag != kRowStartMarker) continue;
    // Starts before this row still belong to the previous row's notes, so they are assigned before
    // the note list is replaced.
    AssignVoiceStarts(pc.device_watch(), e.when);
    // The module's initial speed and tempo apply only at the first row seen. That row's own
    // commands, read below, can already override them.
    if (!row_known_) {
      speed_ = std::min(rows_.initial_speed(), kHighestSpeed);
      tempo_ = rows_.initial_tempo();
    }
    row_known_ = true;
    order_ = e.a;
    pattern_ = e.b;
    row_ = e.c;
    row_note_channels_.clear();
    starts_in_row_ = 0;
    const ModuleRows::Row& cells = rows_.row(pattern_, row_);
    for (int c = 0; c < ModuleRows::kChannels; ++c) {
      const ModuleCell& cell = cells[c];
      // Remembered for each channel, because a later note may name no instrument and
      // AssignVoiceStarts still needs one for it.
      if (cell.instrument != 0) channel_instrument_[c] = cell.instrument;
      // Channels are visited in ascending order, which gives the list the order AssignVoiceStarts
      // hands voices out in.
      if (cell.note < ModuleCell::kNoteOff) row_note_channels_.push_back(c);
      // Values above 127 leave the speed as it was. If several channels set the speed in one row,
      // the highest channel wins.
      if (cell.command == kSetSpeed && cell.info <= kHighestSpeed) speed_ = cell.info;
      if (cell.command == kSetTempo && cell.info != 0) tempo_ = cell.info;
    }
  }
  // The limit is exclusive, so now + 1 takes in a start at exactly `now`.
  AssignVoiceStarts(pc.device_watch(), now + 1);
}

// Handles the starts from assigned_until_ up to but not including `until`, so none is assigned
// twice. With notes on channels 0, 2 and 5, the row's first three starts go to those channels in
// turn; a fourth changes no owner.
void InsideTracker::AssignVoiceStarts(const machine::DeviceWatch& watch, Time until) {
  for (const machine::WatchedVoiceStart& s : watch.voice_starts()) {
    if (s.when < assigned_until_ || s.when >= until) continue;
    if (!row_known_ || starts_in_row_ >= row_note_channels_.size()) continue;
    const int channel = row_note_channels_[starts_in_row_++];
    // The mask keeps the index inside the 32-entry arrays.
    voice_channel_[s.voice & (kVoices - 1)] = channel;
    voice_instrument_[s.voice & (kVoices - 1)] = channel_instrument_[channel];
  }
  // Starts skipped above, such as those before the first row, are passed for good.
  assigned_until_ = std::max(assigned_until_, until);
}

void InsideTracker::FillPattern() {
  PatternPanel& p = model_.pattern;
  // A row marker alone is not enough: without a loaded module there are no cells to show, and the
  // lines stay empty.
  p.known = row_known_ && rows_.loaded();
  p.order = order_;
  p.pattern = pattern_;
  p.row = row_;
  p.order_count = static_cast<int>(rows_.orders().size());
  p.speed = speed_;
  p.tempo = tempo_;
  p.channels = rows_.channels();
  p.lines.clear();
  if (!p.known) return;
  // Clamped to the pattern: at row 3 the list begins at row 0, not at -5, and has fewer than 17
  // lines.
  for (int r = std::max(0, row_ - kRowsAround); r <= std::min(ModuleRows::kRows - 1, row_ + kRowsAround); ++r)
    p.lines.push_back({r, r == row_, rows_.row(pattern_, r)});
}

void InsideTracker::FillVoices(machine::Machine& pc) {
  model_.voices.clear();
  machine::Gf1Card* card = pc.gf1();
  if (!card || !card->running()) return;
  const double output_rate = machine::Gf1Card::OutputRate(card->active_voices());
  // One frame's worth of each scope, the newest samples.
  const auto frame_samples = static_cast<uint32_t>(
      std::clamp(output_rate / 70.0, 1.0, static_cast<double>(machine::Gf1Card::kScopeFrames)));
  std::vector<float> scope(machine::Gf1Card::kScopeFrames);
  for (int v = 0; v < card->active_voices(); ++v) {
    const machine::Gf1Voice& g = card->voice(v);
    // A voice that has stopped stepping but whose volume is still ramping counts as in use.
    if (!g.Running() && !g.Ramping()) continue;  // not in use
    VoiceLine line;
    line.voice = v;
    line.channel = voice_channel_[v];
    line.frequency = g.frequency;
    // A frequency of 1024 steps one sample for each output sample, so 512 at an output rate of
    // 44100 Hz gives 22050.
    line.rate_hz = g.frequency / 1024.0 * output_rate;
    line.c4_rate = rows_.c4_rate(voice_instrument_[v]);
    line.volume = g.volume;
    line.ramp = g.Ramping() ? ((g.volume_control & machine::gf1::kBackward) ? -1 : 1) : 0;
    line.pan = g.pan & 15;
    line.looping = (g.control & machine::gf1::kLoop) != 0;
    // An end address not above the start gives a span of 0, and the place is then 0 instead of a
    // division by zero.
    const double span = g.end > g.start ? static_cast<double>(g.end - g.start) : 0.0;
    line.place = span > 0 ? std::clamp((static_cast<double>(g.current) - g.start) / span, 0.0, 1.0) : 0.0;
    if (card->scopes()) {
      card->CopyScope(v, scope.data());
      // The clamp on frame_samples keeps this starting point inside the buffer.
      line.scope.assign(scope.end() - frame_samples, scope.end());
    }
    model_.voices.push_back(std::move(line));
  }
}

void InsideTracker::FillTimeLine(machine::Machine& pc, const machine::Frame& frame) {
  TimeLinePanel& t = model_.time_line;
  const machine::DeviceWatch& watch = pc.device_watch();
  const machine::BeamTiming& beam = pc.vga().beam().timing();
  const double hz = frame.refresh_hz > 0 ? frame.refresh_hz : beam.RefreshHz();
  const auto period = static_cast<Time>(static_cast<double>(machine::kUnitsPerSecond) / hz);
  // Scan lines times dots a line, divided by the dot rate, gives seconds: 2 lines of 800 dots at
  // 25 MHz last 64 us.
  const auto retrace = static_cast<Time>(static_cast<double>(beam.retrace_end - beam.retrace_start) *
                                         beam.dots_per_line / beam.dot_hz * machine::kUnitsPerSecond);
  t.to = frame.time;
  // Until three frames have passed the axis begins at time 0.
  t.from = frame.time > kTimeLineFrames * period ? frame.time - kTimeLineFrames * period : 0;
  t.retraces.clear();
  for (int k = kTimeLineFrames; k >= 1; --k) {
    if (frame.time < k * period) continue;
    // The frame's time is taken as the start of a retrace, so earlier retraces begin whole periods
    // before it.
    const Time start = frame.time - k * period;
    t.retraces.emplace_back(start, std::min(start + retrace, t.to));
  }

  // The flash: colour 0 written while the program marks the flash write.
  // Both logs are in time order, so one pass over each finds them.
  std::vector<std::pair<Time, Time>> marked;
  // A nonzero value opens a stretch and zero closes the latest open one. A stretch not yet closed
  // lasts until kNever, so writes inside it still match.
  for (const machine::WatchedState& s : watch.states()) {
    if (s.tag != kFlashWriteMarker) continue;
    if (s.value != 0) {
      marked.emplace_back(s.when, machine::kNever);
    } else if (!marked.empty() && marked.back().second == machine::kNever) {
      marked.back().second = s.when;
    }
  }
  std::vector<Time> flashes;
  size_t k = 0;
  for (const machine::WatchedDacWrite& d : watch.dac_writes()) {
    if (d.entry != 0) continue;
    while (k < marked.size() && marked[k].second < d.when) ++k;
    // A stretch that ended before this write cannot hold a later one either, so k only moves
    // forward.
    if (k < marked.size() && d.when >= marked[k].first) flashes.push_back(d.when);
  }

  // The slots are learned from what their handlers did: the one that drew
  // the flash is the frame slot, the one that began rows the player's.
  const std::vector<machine::MarkedEvent>& events = pc.markers().events();
  std::vector<Time> slot0_ticks;
  t.marks.clear();
  for (const machine::WatchedInterrupt& i : watch.interrupts()) {
    const bool served = i.irq == kTimerIrq && i.count_tag == kSlotServedMarker;
    const int slot = served ? i.count_index : i.count_tag == kSlotBusyMarker ? TimeMark::kBusy : TimeMark::kNoSlot;
    // Slot 0 is the BIOS's and is not learned. An unfinished interrupt is passed over, because its
    // end of kNever would seem to contain every later flash.
    if (served && slot != 0 && i.end != machine::kNever) {
      if (std::any_of(flashes.begin(), flashes.end(), [&i](Time f) { return Within(f, i); })) t.frame_slot = slot;
      // Walks back from the newest marker and stops at the first one older than the interrupt.
      for (auto e = events.rbegin(); e != events.rend() && e->when >= i.when; ++e) {
        if (e->tag == kRowStartMarker && Within(e->when, i)) t.player_slot = slot;
      }
    }
    if (slot == 0) slot0_ticks.push_back(i.when);
    // Learning the slots and counting ticks use the whole log; only the marks are limited to the
    // axis.
    if (i.when < t.from || i.when > t.to) continue;
    if (i.irq == kTimerIrq) t.marks.push_back({i.when, TimeMark::kTimer, slot});
    if (i.irq == kKeyboardIrq) t.marks.push_back({i.when, TimeMark::kKeyboard, -1});
  }
  for (Time f : flashes) {
    if (f >= t.from && f <= t.to) t.marks.push_back({f, TimeMark::kFlash, -1});
  }
  // Ticks are one more than the intervals between them: 19 ticks spread over one second mean 18
  // Hz. With fewer than two, the earlier rate stays.
  if (slot0_ticks.size() >= 2) {
    t.bios_tick_hz = static_cast<double>(slot0_ticks.size() - 1) /
                     machine::UnitsToSeconds(slot0_ticks.back() - slot0_ticks.front());
  }
  // The lag of the latest flash behind the retrace it followed.
  t.flash_lag_ms = -1;
  if (!flashes.empty()) {
    const Time f = flashes.back();
    // Counts whole periods back to the retrace before the flash. With a period of 100, a frame at
    // 1000 and a flash at 930, it gives 70 / 100 + 1 = 1, a retrace start of 900 and a lag of 30.
    const Time frames_before = frame.time >= f ? (frame.time - f) / period + 1 : 0;
    const Time retrace_start = frame.time - frames_before * period;
    if (f >= retrace_start) t.flash_lag_ms = machine::UnitsToSeconds(f - retrace_start) * 1000.0;
  }
}

void InsideTracker::FillPalette(machine::Machine& pc, const machine::Frame& frame) {
  PalettePanel& p = model_.palette;
  const machine::VgaDac& dac = pc.vga().dac();
  for (int i = 0; i < 256; ++i) p.rgb[i] = dac.rgb(i);
  p.written.fill(false);
  const double hz = frame.refresh_hz > 0 ? frame.refresh_hz : pc.vga().beam().timing().RefreshHz();
  const auto period = static_cast<Time>(static_cast<double>(machine::kUnitsPerSecond) / hz);
  const Time since = frame.time > period ? frame.time - period : 0;
  for (const machine::WatchedDacWrite& d : pc.device_watch().dac_writes()) {
    // The window excludes its start and includes its end, so a write on the boundary of two equal
    // frames is marked in only one.
    if (d.when > since && d.when <= frame.time) p.written[d.entry] = true;
  }
}

void InsideTracker::FillParts(machine::Machine& pc) {
  PartsPanel& p = model_.parts;
  const std::vector<machine::MarkedStretch>& stretches = pc.markers().stretches();
  p.names = part_names_;
  // Without names given beforehand, the list grows as the run enters parts.
  if (p.names.empty()) {
    for (const machine::MarkedStretch& s : stretches) p.names.push_back(s.name);
  }
  p.current = -1;
  p.frames_per_second = 0;
  const machine::MarkedStretch* now = pc.markers().current();
  if (!now) return;
  // The running part's place in the sequence: the how-many-th stretch it is.
  p.current = static_cast<int>(stretches.size()) - 1;
  const double seconds = machine::UnitsToSeconds(pc.now() - now->start);
  // An average since the part began; right at its start no time has passed and the rate stays 0.
  if (seconds > 0) p.frames_per_second = static_cast<double>(now->frames) / seconds;
}

}  // namespace player
