// The compiler of FC board configuration data files: the file's fields laid
// over the adapter's copy of the board configuration region (board
// configuration part, then the SerDes part), checked against the adapter's
// subsystem ids and the family signatures, with both checksum words
// recomputed. The caller writes the result.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/DataFileValidation.h"

extern "C" {

// Byte where the SerDes part of the board configuration region starts:
// 0x800 on chip families 21 and 24, 0x1200 on 25 and 27, 0 on the others.
uint32_t BoardConfigSerdesStart(uint32_t vcxType);

// Compiles the data file onto buffer (length bytes, the adapter's copy of
// the region). buffer changes only on success. 0; 1 cannot open; 2 read
// error; 8 no adapter; 11 subsystem id of another board; 13 empty file;
// 15 malformed line, a field beyond the buffer, or fewer than two checksum
// fields; 35 wrong signature; 115 no memory; 354 major version not allowed.
uint32_t CompileBoardConfigDataFile(const FwAreaAdapterInfo *adapter, const char *path, uint8_t *buffer,
                                    uint32_t length, uint32_t region);

// The same for a port: its chip family, chip revision and subsystem ids
// (from its current NVRAM image) are the adapter's.
uint32_t updateOrviaSerdesTableBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t length,
                                      uint32_t region);

// Fills the adapter description the validators and compilers use.
void GetFwAreaAdapterInfo(SDMDevice *device, FwAreaAdapterInfo *info);

}  // extern "C"
