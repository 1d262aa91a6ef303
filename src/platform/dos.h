// DOS services: files in the current directory, standard output, the clock.
// Each call returns 0 on success or a DOS error code.
#pragma once
#include <cstdint>
#include <string_view>

#include "machine/machine.h"

constexpr int kDosStdout = machine::Dos::kStdout;

inline int DosOpen(std::string_view name, int* handle) { return machine::Machine::Current().dos().Open(name, handle); }
inline int DosRead(int handle, uint8_t* buffer, uint16_t count, uint16_t* read) {
  return machine::Machine::Current().dos().Read(handle, buffer, count, read);
}
inline int DosSeek(int handle, uint32_t position) { return machine::Machine::Current().dos().Seek(handle, position); }
inline int DosClose(int handle) { return machine::Machine::Current().dos().Close(handle); }
inline int DosWrite(int handle, const uint8_t* data, uint16_t count, uint16_t* written) {
  return machine::Machine::Current().dos().Write(handle, data, count, written);
}
inline machine::DosTime DosGetTime() { return machine::Machine::Current().dos().GetTime(); }
