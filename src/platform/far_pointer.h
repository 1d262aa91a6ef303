// 32-bit far pointers (segment in the high word, offset in the low word).
//
// Heap blocks live in conventional memory from segment 0x1000 on; a far
// pointer to one is normalised as the run time's heap pointers are (offset
// 0..15). A far code pointer names a procedure by its entry in a table of
// the procedures that have been given one.
#pragma once
#include <cstdint>

using FarPtr = uint32_t;
using FarProc = void (*)();

constexpr FarPtr kNilFarPtr = 0;

FarPtr FarPointerTo(const void* heap_block);
void* FromFarPointer(FarPtr pointer);
FarPtr FarProcPointer(FarProc procedure);
FarProc ProcFromFarPointer(FarPtr pointer);
