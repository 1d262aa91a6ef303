/*
 * Passes the video mode set on to the current machine's BIOS.
 */
#include "platform/bios.h"

#include "machine/bios.h"

void BiosSetVideoMode(uint8_t mode) { machine::Machine::Current().bios().SetVideoMode(mode); }
