// The VGA card as a device of the machine: its ports (0x3C0-0x3CF,
// 0x3D4-0x3D5, 0x3DA), its memory window (A000 or B800, as the graphics
// controller maps it), the beam that runs from virtual time, the picture
// composed row by row as the beam passes, and the BIOS video services.
//
// Composing: when a frame sink wants the picture, a beam event (kVgaBeam)
// at the end of every output row composes the rows the beam has passed from
// the memory and palette of that moment, and register or DAC writes compose
// the passed rows first. So drawing without a retrace wait tears, and a
// palette change lands on the row the beam was in. The frame goes to the
// sink at the start of the vertical retrace; the start address is latched
// there too. Without a sink only the retrace event runs.
//
// Speed: while the CPU path is plain chain-4 (map mask 0xF, write mode 0,
// no rotate/function/set-reset, bit mask 0xFF, read mode 0) the window's
// pages point straight at storage, so a mode 13h byte store costs the
// memory map a pointer write. Such reads leave the latches alone.
// A change of beam timing (a mode set) restarts the beam at line 0 and
// drops the frame in progress.
#pragma once
#include <cstdint>

#include "machine/bios.h"
#include "machine/frame_sink.h"
#include "machine/io_bus.h"
#include "machine/memory_map.h"
#include "machine/scheduler.h"
#include "machine/vga_compose.h"
#include "machine/vga_dac.h"
#include "machine/vga_fonts.h"
#include "machine/vga_layout.h"
#include "machine/vga_memory.h"
#include "machine/vga_registers.h"
#include "machine/vga_timing.h"

namespace machine {

class Machine;

class VgaCard final : public PortDevice, public MemoryDevice, public VideoBios {
 public:
  explicit VgaCard(Machine& machine);
  ~VgaCard() override;
  VgaCard(const VgaCard&) = delete;
  VgaCard& operator=(const VgaCard&) = delete;

  // Ports.
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  // The memory window.
  uint8_t Read8(uint32_t linear) override;
  void Write8(uint32_t linear, uint8_t value) override;

  // BIOS video services (vga_bios.cpp).
  void SetMode(uint8_t mode, bool clear_memory) override;
  void SetCursor(uint8_t page, uint8_t row, uint8_t column) override;
  void GetCursor(uint8_t page, uint8_t* row, uint8_t* column) override;
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right) override;
  void WriteCharacter(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) override;
  void Teletype(uint8_t ch, uint8_t page, uint8_t colour) override;

  // The display.
  void SetFrameSink(FrameSink* sink);
  FrameSink* frame_sink() const { return sink_; }
  uint64_t frames() const { return frames_; }
  const BeamClock& beam() const { return beam_; }
  // The whole picture as the present state shows it (tests, diagnostics).
  Frame ComposeNow();

  // State, for tests and the BIOS.
  const VgaRegisters& registers() const { return regs_; }
  const VgaDac& dac() const { return dac_; }
  VgaMemory& memory() { return memory_; }
  bool direct_window() const { return mapped_direct_; }

 private:
  friend class VgaBiosAccess;
  static void OnBeamEvent(void* self, Time due);
  void OnBeam(Time due);
  void ApplyEffects(VgaEffect effects);
  void UpdateMemoryMap();
  void RestartBeam(Time now);
  void StartFrame(Time now);
  void DeliverFrame(Time at);
  void CatchUp(Time t);
  void ComposeRows(int rows);
  void RefreshLayout();
  void ScheduleNext();
  // Register writes that go through the same effects as port writes.
  void WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value);
  void WriteAttributeRegister(uint8_t index, uint8_t value);
  // Glyph drawing of the BIOS in graphics modes.
  void DrawGlyph(uint8_t ch, int row, int column, uint8_t foreground, uint8_t background);
  void FillCellRect(int top, int left, int bottom, int right, uint8_t fill);
  void MoveCellRow(int to, int from, int left, int right);
  void UpdateHardwareCursor();

  Machine& machine_;
  const VgaFonts& fonts_;
  VgaRegisters regs_;
  VgaDac dac_;
  VgaMemory memory_;
  BeamClock beam_;

  // Memory window as mapped.
  uint32_t window_base_ = 0;
  uint32_t window_size_ = 0;
  bool mapped_direct_ = false;

  // Composing.
  FrameSink* sink_ = nullptr;
  bool composing_ = false;
  Frame frame_;
  DisplayLayout layout_;
  bool layout_dirty_ = true;
  ColourTables colours_;
  bool colours_dirty_ = true;
  uint16_t start_latch_ = 0;
  int rows_done_ = 0;
  uint64_t frame_base_dots_ = 0;  // beam dots at line 0 of the frame being composed
  Time next_retrace_ = kNever;
  uint64_t frames_ = 0;

  PortClaim register_ports_;  // 0x3C0..0x3CF
  PortClaim crtc_ports_;
  PortClaim status_port_;
  EventHook beam_event_;
};

}  // namespace machine
