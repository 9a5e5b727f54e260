// The adapter firmware update of the API: a multiboot image file written into
// one adapter's flash through the update flow of its family.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

extern "C" {
// Writes the image file into the adapter's flash, then brings the version
// texts and the flash configuration tables of the data folder up to date.
// resetOption 0 leaves the adapter without a reset. 0; 201 written, reboot
// required (also when the adapter's reset was held back); 3 no file; 6 no
// such port or an unlisted failure; 40, 103, 104, 105, 107, 110, 113, 114,
// 121, 133, 150, 522 the engine's refusals translated.
ZDUAPI_STATUS ZDUAPI_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption);
ZDUAPI_STATUS FC_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption);
}  // extern "C"
