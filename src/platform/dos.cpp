/*
 * Forwards each DOS service to the DOS of whichever machine is current at the call, handing
 * results and out-parameters through untouched.
 */
#include "platform/dos.h"

#include "machine/dos.h"
#include "machine/machine_core.h"

// Callers pass kDosStdout on as a handle unconverted, so both constants must be the same number.
static_assert(kDosStdout == machine::Dos::kStdout);

namespace {
machine::Dos& TheDos() { return machine::Machine::Current().dos(); }
}  // namespace

int DosOpen(std::string_view name, int* handle) { return TheDos().Open(name, handle); }
int DosRead(int handle, uint8_t* buffer, uint16_t count, uint16_t* read) {
  return TheDos().Read(handle, buffer, count, read);
}
int DosSeek(int handle, uint32_t position) { return TheDos().Seek(handle, position); }
int DosClose(int handle) { return TheDos().Close(handle); }
int DosWrite(int handle, const uint8_t* data, uint16_t count, uint16_t* written) {
  return TheDos().Write(handle, data, count, written);
}
machine::DosTime DosGetTime() { return TheDos().GetTime(); }
