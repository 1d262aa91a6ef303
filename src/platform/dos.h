// DOS services: files in the current directory, standard output, the clock.
// Each call returns 0 on success or a DOS error code.
#pragma once
#include <cstdint>
#include <string_view>

#include "machine/dos_time.h"

constexpr int kDosStdout = 1;
constexpr int kDosFileNotFound = 2;  // DOS error 2: no file of that name

int DosOpen(std::string_view name, int* handle);
int DosRead(int handle, uint8_t* buffer, uint16_t count, uint16_t* read);
int DosSeek(int handle, uint32_t position);
int DosClose(int handle);
int DosWrite(int handle, const uint8_t* data, uint16_t count, uint16_t* written);
machine::DosTime DosGetTime();
