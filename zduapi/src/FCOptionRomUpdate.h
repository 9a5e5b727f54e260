// The adapter firmware update of the API: a multiboot image file written into
// one adapter's flash through the update flow of its family.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "zduapi/src/zduapi.h"

extern "C" {
// Writes the image file into the adapter's flash, then brings the version
// texts and the flash configuration tables of the data folder up to date.
// A table kept once per image set (the firmware preload table and the PEP
// board configuration of chip family 27) goes into the written set before
// that set is made active; a table one copy of which serves both sets is
// written after the image. resetOption 0 leaves the adapter without a
// reset. 0; 201 written, reboot required (also when the adapter's reset was
// held back, on the image or on a table); 3 no file; 6 no such port or an
// unlisted failure; 40, 103, 104, 105, 107, 110, 113, 114, 121, 133, 150,
// 522 the engine's refusals translated; a table that could not be written
// fails the update with its own status (350 preload table, 211 PEP board
// configuration, 360 FC board configuration, 150 maintenance mode, 1 or 13
// its data file), its message in the library's output.
ZDUAPI_STATUS ZDUAPI_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption);
ZDUAPI_STATUS FC_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption);
}  // extern "C"

namespace zduapi {
namespace payload {
// The three table updates that follow a firmware update, each from the
// board's payload file of the installation's data folder. 0 nothing to
// write or written; 201 written with the reset held back; 213 nothing
// written, the adapter's table newer; else the failure (preload 350, PEP
// 211, FC board configuration 360, 150 maintenance mode, 1 or 13 the data
// file), reported in the library's output. *none tells that the board has
// no payload file (the status is then that of the back end: 350, 0, 360).
ZDUAPI_STATUS UpdatePreload(SDMDevice *device, bool *none);
ZDUAPI_STATUS UpdatePep(SDMDevice *device, const char *fileName, uint32_t boardType, bool *none);
ZDUAPI_STATUS UpdateBoardConfig(SDMDevice *device, const char *fileName, uint32_t boardType, bool *none);
}  // namespace payload
}  // namespace zduapi
