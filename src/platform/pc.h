// Everything the program sees of the PC.
#pragma once
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/runtime.h"
