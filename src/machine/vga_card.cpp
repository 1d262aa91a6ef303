/*
 * Turns port and window accesses into register, DAC and plane changes, and turns beam time into
 * finished frames. A port write that can alter the picture first runs CatchUp, so rows already
 * passed keep the old state. The register write then returns effect bits, and ApplyEffects either
 * acts on them or marks the layout or colours dirty for ComposeRows to rebuild. One scheduled
 * event drives the rest: OnBeam composes passed rows, delivers the frame when retrace is due, and
 * books the next event. frame_base_dots_, rows_done_ and next_retrace_ must stay in step with the
 * beam, so code that moves one of them has to reschedule afterwards.
 */
#include "machine/vga_card.h"

#include <algorithm>

#include "machine/machine.h"

namespace machine {
namespace {

using namespace vga;

constexpr uint16_t kFirstPort = 0x3C0;
constexpr uint16_t kPortCount = 0x10;
constexpr uint32_t kWindowArea = 0xA0000;
constexpr uint32_t kWindowAreaBytes = 0x20000;

struct Window {
  uint32_t base, size;
};
// Indexed by the value of regs_.MemoryWindow(). Every entry lies inside kWindowArea, so one Unmap
// of that area removes whichever window is in place.
constexpr Window kWindows[4] = {{0xA0000, 0x20000}, {0xA0000, 0x10000}, {0xB0000, 0x8000}, {0xB8000, 0x8000}};

}  // namespace

VgaCard::VgaCard(Machine& machine) : machine_(machine), fonts_(SystemFonts()) {
  const Time cost = machine_.profile().video_port;
  register_ports_ = machine_.io().Claim(kFirstPort, kPortCount, this, cost);
  crtc_ports_ = machine_.io().Claim(kCrtcIndexPort, 2, this, cost);
  status_port_ = machine_.io().Claim(kInputStatus1Port, 1, this, cost);
  beam_event_ = machine_.scheduler().Hook(EventId::kVgaBeam, &VgaCard::OnBeamEvent, this);
  // The power-on self test leaves the card in mode 3.
  SetMode(0x03, true);
}

// Mapped pages hold a pointer to this card, and in direct mode one into memory_, so they must go
// before the members do.
VgaCard::~VgaCard() { machine_.memory().Unmap(kWindowArea, kWindowAreaBytes); }

// --- ports -------------------------------------------------------------------

uint8_t VgaCard::In8(uint16_t port) {
  switch (port) {
    case kAttributePort:
      return regs_.ReadAttributeIndex();
    case kAttributeReadPort:
      return regs_.ReadAttributeData();
    case kMiscWritePort:
      return 0x00;  // input status 0: no switch sense, no CRT interrupt
    case kSequencerIndexPort:
      return regs_.seq_index;
    case kSequencerDataPort:
      return regs_.ReadSequencer();
    case kDacMaskPort:
      return dac_.mask();
    case kDacReadIndexPort:
      return dac_.State();
    case kDacWriteIndexPort:
      return dac_.write_index();
    case kDacDataPort:
      return dac_.ReadData();
    case kMiscReadPort:
      return regs_.misc;
    case kGraphicsIndexPort:
      return regs_.gc_index;
    case kGraphicsDataPort:
      return regs_.ReadGraphics();
    case kCrtcIndexPort:
      return regs_.crtc_index;
    case kCrtcDataPort:
      return regs_.ReadCrtc();
    case kInputStatus1Port: {
      // Reading the status makes the next write to 0x3C0 count as an index rather than as data.
      regs_.ResetAttributeFlipFlop();
      const uint8_t status = beam_.Status(machine_.now());
      // The flip-flop now stays reset until a write to 0x3C0, so reads up
      // to the next beam edge give the same byte and do nothing more.
      machine_.io().HoldRead(kInputStatus1Port, status, beam_.NextStatusChange(machine_.now()));
      return status;
    }
    default:
      return 0xFF;
  }
}

void VgaCard::Out8(uint16_t port, uint8_t value) {
  switch (port) {
    case kAttributePort: {
      machine_.io().DropHeldRead(kInputStatus1Port);  // the flip-flop moves
      // Compose what the beam has passed before the picture can change.
      CatchUp(machine_.now());
      ApplyEffects(regs_.WriteAttribute(value));
      return;
    }
    case kMiscWritePort:
      CatchUp(machine_.now());
      ApplyEffects(regs_.WriteMisc(value));
      return;
    // An index write only selects a register, so it needs no catching up.
    case kSequencerIndexPort:
      regs_.seq_index = value;
      return;
    case kSequencerDataPort:
      // The map mask steers CPU writes to the planes and does not change how stored data is shown,
      // so the frequent mask changes of planar drawing skip the composing step.
      if (regs_.seq_index != kSeqMapMask) CatchUp(machine_.now());
      ApplyEffects(regs_.WriteSequencer(value));
      return;
    case kDacMaskPort:
      CatchUp(machine_.now());
      dac_.SetMask(value);
      colours_dirty_ = true;
      return;
    case kDacReadIndexPort:
      dac_.SetReadIndex(value);
      return;
    case kDacWriteIndexPort:
      dac_.SetWriteIndex(value);
      return;
    case kDacDataPort:
      CatchUp(machine_.now());
      // A negative result means no entry to report, so the colour tables stay valid and the watch
      // is not called.
      if (const int entry = dac_.WriteData(value); entry >= 0) {
        colours_dirty_ = true;
        machine_.device_watch().OnDacEntry(machine_.now(), entry);
      }
      return;
    case kGraphicsIndexPort:
      regs_.gc_index = value;
      return;
    case kGraphicsDataPort:
      // Of the graphics controller registers, these two can change how memory is displayed. The
      // others shape CPU access, such as the bit mask and set/reset.
      if (regs_.gc_index == kGcMode || regs_.gc_index == kGcMisc) CatchUp(machine_.now());
      ApplyEffects(regs_.WriteGraphics(value));
      return;
    case kCrtcIndexPort:
      regs_.crtc_index = value;
      return;
    case kCrtcDataPort:
      CatchUp(machine_.now());
      ApplyEffects(regs_.WriteCrtc(value));
      return;
    default:
      return;  // feature control and the unused ports
  }
}

// Relies on the data port following its index port, as 0x3D5 follows 0x3D4. The index register
// keeps the new value afterwards.
void VgaCard::WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value) {
  Out8(index_port, index);
  Out8(static_cast<uint16_t>(index_port + 1), value);
}

// Index and data share one port and alternate, so the flip-flop is reset first. Without that, an
// odd number of earlier writes would make the index land as data.
void VgaCard::WriteAttributeRegister(uint8_t index, uint8_t value) {
  regs_.ResetAttributeFlipFlop();
  Out8(kAttributePort, index);
  Out8(kAttributePort, value);
}

// Memory mapping changes at once, while layout and colours are only marked, so a burst of writes
// costs one rebuild. The marks come before the timing step because RestartBeam refreshes the
// layout through StartFrame. Writing registers that decode to the same timing leaves the beam and
// the frame in progress running.
void VgaCard::ApplyEffects(VgaEffect effects) {
  if (effects & kVgaEffectMemoryPath) UpdateMemoryMap();
  if (effects & kVgaEffectDisplay) layout_dirty_ = true;
  if (effects & kVgaEffectPalette) colours_dirty_ = true;
  if (effects & kVgaEffectTiming) {
    const BeamTiming timing = DecodeBeamTiming(regs_);
    if (!(timing == beam_.timing())) {
      beam_.Restart(timing, machine_.now());
      // The held status byte and its expiry were worked out from the old timing.
      machine_.io().DropHeldRead(kInputStatus1Port);
      RestartBeam(machine_.now());
    }
  }
}

// --- memory ------------------------------------------------------------------

void VgaCard::UpdateMemoryMap() {
  const Window w = kWindows[regs_.MemoryWindow()];
  const uint8_t* gc = regs_.gc.data();
  // Mask 0x0B covers write mode (bits 0 and 1) and read mode (bit 3). A mode register of 0x40
  // therefore still qualifies, while 0x41 does not.
  const bool direct = w.size == 0x10000 && regs_.Chain4() && regs_.MapMask() == 0x0F &&
                      (gc[kGcMode] & 0x0B) == 0 && gc[kGcRotate] == 0 && gc[kGcEnableSetReset] == 0 && gc[kGcBitMask] == 0xFF;
  // Many register writes leave the mapping as it was, and this avoids remapping for them.
  // window_size_ starts at 0, which matches no window, so the first call does map.
  if (w.base == window_base_ && w.size == window_size_ && direct == mapped_direct_) return;
  MemoryMap& map = machine_.memory();
  map.Unmap(kWindowArea, kWindowAreaBytes);
  MemoryPage page;
  page.device = this;
  page.read_cost = machine_.profile().vram_read8;
  page.write_cost = machine_.profile().vram_write8;
  map.Map(w.base, w.size, page, direct ? memory_.chained() : nullptr);
  window_base_ = w.base;
  window_size_ = w.size;
  mapped_direct_ = direct;
}

// Planes are addressed from the start of the window: with the window at 0xB8000, linear 0xB8010
// becomes offset 0x10.
uint8_t VgaCard::Read8(uint32_t linear) { return memory_.CpuRead(regs_, linear - window_base_); }

void VgaCard::Write8(uint32_t linear, uint8_t value) { memory_.CpuWrite(regs_, linear - window_base_, value); }

// --- beam and composing ------------------------------------------------------

void VgaCard::SetFrameSink(FrameSink* sink) {
  sink_ = sink;
  // A new sink can join in mid-frame, so whether to compose is decided again here, and the event
  // is rebooked because row events are needed only while composing.
  StartFrame(machine_.now());
  ScheduleNext();
}

// Call after beam_.Restart with the same time: dots count from the beam's epoch, so base 0 is
// right only then.
void VgaCard::RestartBeam(Time now) {
  // Line 0 begins now: the frame in progress is dropped.
  frame_base_dots_ = 0;
  next_retrace_ = beam_.NextRetraceStart(now);
  StartFrame(now);
  ScheduleNext();
}

void VgaCard::StartFrame(Time now) {
  RefreshLayout();
  start_latch_ = regs_.StartAddress();
  const BeamTiming& t = beam_.timing();
  const Time period = beam_.TimeOfDots(t.dots_per_frame()) - beam_.epoch();
  // The sink may decline a frame. Then no row events run and the frame still reaches OnFrame, with
  // its size but no pixels.
  composing_ = sink_ && layout_.width > 0 && layout_.height > 0 && sink_->WantsPicture(now, period);
  rows_done_ = 0;
  frame_.width = layout_.width;
  frame_.height = layout_.height;
  if (composing_) {
    frame_.pixels.assign(static_cast<size_t>(layout_.width) * layout_.height, 0);
    // Rows the beam has already passed stay black.
    const uint64_t dots = beam_.DotsAt(now);
    if (dots > frame_base_dots_) {
      const uint64_t line = (dots - frame_base_dots_) / t.dots_per_line;
      rows_done_ = static_cast<int>(std::min<uint64_t>(layout_.height, line / layout_.lines_per_row));
    }
  } else {
    frame_.pixels.clear();
  }
}

void VgaCard::RefreshLayout() {
  if (!layout_dirty_) return;
  layout_ = DecodeLayout(regs_, beam_.timing().display_lines);
  layout_dirty_ = false;
}

void VgaCard::CatchUp(Time t) {
  if (!composing_) return;
  const uint64_t dots = beam_.DotsAt(t);
  if (dots <= frame_base_dots_) return;
  const uint64_t line = (dots - frame_base_dots_) / beam_.timing().dots_per_line;
  ComposeRows(static_cast<int>(std::min<uint64_t>(layout_.height, line / layout_.lines_per_row)));
}

// The argument is a count of rows from the top, not a row index. Returning before the dirty checks
// lets a run of DAC writes within one row share a single rebuild.
void VgaCard::ComposeRows(int rows) {
  if (rows <= rows_done_) return;
  if (layout_dirty_) {
    const DisplayLayout before = layout_;
    RefreshLayout();
    if (!layout_.SameShape(before)) {
      // A new shape mid-frame: the rows above the beam stay black.
      frame_.width = layout_.width;
      frame_.height = layout_.height;
      frame_.pixels.assign(static_cast<size_t>(layout_.width) * layout_.height, 0);
      rows_done_ = std::min(rows, layout_.height);
      return;
    }
  }
  if (colours_dirty_) {
    colours_.Build(regs_, dac_);
    colours_dirty_ = false;
  }
  // frames_ moves on only at delivery, so all rows of a frame share one blink phase.
  const BlinkPhase blink = BlinkPhase::OfFrame(frames_);
  rows = std::min(rows, layout_.height);
  for (int row = rows_done_; row < rows; ++row)
    ComposeRow(layout_, regs_, memory_, colours_, start_latch_, blink, row,
               frame_.pixels.data() + static_cast<size_t>(row) * layout_.width);
  rows_done_ = std::max(rows_done_, rows);
}

void VgaCard::DeliverFrame(Time at) {
  // Rows still open at retrace are finished here, before frames_ advances and changes the blink
  // phase. StartFrame reuses frame_, so it must follow the call to the sink.
  if (composing_) ComposeRows(layout_.height);
  frame_.number = frames_++;
  frame_.time = at;
  frame_.refresh_hz = beam_.timing().RefreshHz();
  if (sink_) sink_->OnFrame(frame_);
  // Line 0 of the next frame follows this frame's last line.
  frame_base_dots_ = (beam_.At(at).frame + 1) * beam_.timing().dots_per_frame();
  next_retrace_ = beam_.NextRetraceStart(at);
  StartFrame(at);
}

void VgaCard::OnBeamEvent(void* self, Time due) { static_cast<VgaCard*>(self)->OnBeam(due); }

void VgaCard::OnBeam(Time due) {
  CatchUp(due);
  // The frame is stamped with the retrace time itself, even if the event was due later.
  if (due >= next_retrace_) DeliverFrame(next_retrace_);
  ScheduleNext();
}

void VgaCard::ScheduleNext() {
  Time next = next_retrace_;
  if (composing_ && rows_done_ < layout_.height) {
    const uint64_t end_line = static_cast<uint64_t>(rows_done_ + 1) * layout_.lines_per_row;
    next = std::min(next, beam_.TimeOfDots(frame_base_dots_ + end_line * beam_.timing().dots_per_line));
  }
  machine_.scheduler().Schedule(EventId::kVgaBeam, next);
}

Frame VgaCard::ComposeNow() {
  RefreshLayout();
  // A table of its own leaves colours_ and its dirty mark to ComposeRows. The loop below reads the
  // present start address, not the one latched for the running frame.
  ColourTables colours;
  colours.Build(regs_, dac_);
  Frame f;
  f.width = layout_.width;
  f.height = layout_.height;
  f.pixels.assign(static_cast<size_t>(f.width) * f.height, 0);
  f.refresh_hz = beam_.timing().RefreshHz();
  f.number = frames_;
  f.time = machine_.now();
  for (int row = 0; row < f.height; ++row)
    ComposeRow(layout_, regs_, memory_, colours, regs_.StartAddress(), BlinkPhase::OfFrame(frames_), row,
               f.pixels.data() + static_cast<size_t>(row) * f.width);
  return f;
}

}  // namespace machine
