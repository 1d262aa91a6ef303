// Far memory: segment:offset access to the memory devices own (video
// memory, the BIOS data area). Offsets wrap within their segment.
#pragma once
#include <cstdint>

#include "machine/machine_core.h"

// The VGA's graphics window: A000:0000-FFFF, the screen of modes 12h and 13h.
constexpr uint16_t kGraphicsWindowSegment = 0xA000;

inline uint8_t PeekB(uint16_t segment, uint16_t offset) {
  return machine::Machine::Current().Read8(machine::Linear(segment, offset));
}
inline void PokeB(uint16_t segment, uint16_t offset, uint8_t value) {
  machine::Machine::Current().Write8(machine::Linear(segment, offset), value);
}
inline uint16_t PeekW(uint16_t segment, uint16_t offset) {
  return machine::Machine::Current().ReadFar16(segment, offset);
}
inline void PokeW(uint16_t segment, uint16_t offset, uint16_t value) {
  machine::Machine::Current().WriteFar16(segment, offset, value);
}

// A wait loop on a word, as `repeat v := MemW[s:o] until v <> value` makes
// it: reads the word until it is no longer `value` and returns that read.
inline uint16_t PeekWWhile(uint16_t segment, uint16_t offset, uint16_t value) {
  return machine::Machine::Current().ReadFar16While(segment, offset, value);
}

// Runs of stores, as an unrolled loop or a string instruction makes them.
// Each is the same as its PokeB or PokeW calls one by one, in time and in
// where an interrupt comes, only cheaper for the host.

// bytes[0..count) at offset, offset + 1, ...
inline void PokeRunB(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint32_t count) {
  machine::Machine::Current().WriteRun8(segment, offset, 1, count, machine::Machine::ByteSource{bytes});
}
// bytes[0..count) down a column: at offset, offset + stride, ...
inline void PokeColumnB(uint16_t segment, uint16_t offset, uint16_t stride, const uint8_t* bytes, uint32_t count) {
  machine::Machine::Current().WriteRun8(segment, offset, stride, count, machine::Machine::ByteSource{bytes});
}
// The stores of PokeColumnB, each after `instructions` of the program's own
// work (as CpuWork then PokeB), that come before the next interrupt or
// device event: done at once, and how many is returned. The caller goes on
// store by store from the first one left, where the event comes.
inline uint32_t PokeColumnBUntilEvent(uint16_t segment, uint16_t offset, uint16_t stride, const uint8_t* bytes,
                                      uint32_t count, uint32_t instructions) {
  machine::Machine& pc = machine::Machine::Current();
  return pc.WriteRunUntilEvent8(segment, offset, stride, count, pc.instruction_cost() * instructions, bytes);
}
// CpuWork(instructions) and then PokeB, at once when no interrupt or
// device event can come between them (the store is onto plain storage and
// is done before the next event); false, with nothing done, otherwise.
inline bool PokeBAfterWork(uint16_t segment, uint16_t offset, uint8_t value, uint32_t instructions) {
  machine::Machine& pc = machine::Machine::Current();
  return pc.WriteAfterWork8(segment, offset, pc.instruction_cost() * instructions, value);
}
// words[0..count) at offset, offset + 2, ...
inline void PokeRunW(uint16_t segment, uint16_t offset, const uint16_t* words, uint32_t count) {
  machine::Machine::Current().WriteRun16(segment, offset, count, machine::Machine::WordSource{words});
}
// count copies of a word at offset, offset + 2, ... (REP STOSW)
inline void PokeFillW(uint16_t segment, uint16_t offset, uint16_t value, uint32_t count) {
  machine::Machine::Current().WriteRun16(segment, offset, count, [value](uint32_t) { return value; });
}
