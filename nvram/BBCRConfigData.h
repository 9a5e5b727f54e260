// The configured credit recovery settings of an adapter in its FC board
// configuration region (chip families 25 and 27): per port an enable bit
// (bit 3) and BB_SC_N (bits 4-7) in the byte 818 + 960 x (port - 1).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/FecBbcrInfo.h"

extern "C" {

// Reads (Command other than 1) or changes (Command 1) the credit recovery
// bytes of the record's ports in the region buffer. Ports 3 and 4 count only
// on adapters with more than two ports. A change keeps bits 0-2 of each byte
// and redoes both checksum words. 0; 249 no device, no buffer, a buffer
// without the board configuration and SerDes parts, or the family's
// signature missing at byte 0; 7 a family other than 25 and 27.
uint32_t AccessAdapterBBCRConfigData(SDMDevice *device, AdapterBBCRInfo *info, uint8_t *buffer, uint32_t size,
                                     uint32_t region);

}  // extern "C"
