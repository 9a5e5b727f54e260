// Versions of converged multiboot images side by side: what an adapter holds
// now (VPD keywords, the flash memo block or the multiboot version block of
// the firmware region, by chip family) and what an image file holds, their
// comparison and prints.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// The existing half of the record. 0; 8 no device or record; the memo
// block's status (chip families above 24); the firmware block reader's
// status (10 to 12); otherwise the VPD status of V9 when none of VV, RM and
// V9 can be read (the multiboot version stays 0.0.0).
int GetExistingCNAFlashImageVersions(SDMDevice *device, SFlashImageVersion *versions);
// The existing half when a device is given (its result only logged), then
// the file's multiboot version and build date. 0; 1 the file cannot be
// opened; 13 it cannot be sized or read; 115 no memory; 522 a firmware
// package header that leaves nothing of the file; 450 no layout table.
int GetExistingAndNewFlashImageVersions(SDMDevice *device, const char *path, SFlashImageVersion *versions);
// 1 the file holds another multiboot version than the adapter, 0 the same;
// -1 the file cannot be opened; -2 any other failure.
int GetFlashImageVersionPreUpdateInfo(SDMDevice *device, const char *path, SFlashImageVersion *versions);
// strcmp of the new against the existing version, each "%02d%02d%02d"; 0
// for a null record.
int CompareCNAFlashImageVersion(const SFlashImageVersion *versions);
// Prints the new component versions to the engine's console; 0.
int DisplayFlashComponentVersions(const SFlashImageVersion *versions);
// Prints the adapter's current multiboot version to the engine's console.
void PrintCNAFlashImageVersionFromAdapter(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// Version parts of a VPD text: split at the dots when it has any (the digits
// of each part), else consecutive digit pairs of its digits. Up to three
// parts, each the low byte of its decimal value; missing parts are 0.
void VpdVersionParts(const char *text, uint8_t parts[3]);
}  // namespace hbacore
