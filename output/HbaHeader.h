// The port header block that most per-port text displays print first, and
// the chip revision text with its stepping name.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// A line of 80 '-', the port's identification line (virtual port, FCoE
// function or physical port), "Link: <status>" and another line of 80 '-',
// each to the engine's print sink. Nothing for NULL.
void PrintHBAHeader(SDMDevice *device);

// "0x%x(<stepping>)" for a revision with a stepping name on the chip family,
// else "0x%x". The text lives in a buffer of the calling thread that the next
// call on that thread overwrites.
const char *GetFCChipVersionMappingStr(uint16_t revision, int32_t family);
}
