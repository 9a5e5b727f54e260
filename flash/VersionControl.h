// The flash version control list of the update wizard: one entry per
// adapter kind (subsystem device and vendor id) with the component versions
// the kind should carry and the image file that carries them, loaded from a
// text file; the same entry built from an adapter; and the update policy of
// the process-wide flash mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

struct VersionCtrEntry {
  char SubsystemDeviceId[10];
  char SubsystemVendorId[10];
  char Model[32];
  uint8_t BiosVersion[2];
  uint8_t EfiVersion[2];
  uint8_t FCodeVersion[2];
  uint8_t FirmwareVersion[3];
  char ImageFile[256];
  uint8_t MultibootVersion[3];
  VersionCtrEntry *next;
};
static_assert(offsetof(VersionCtrEntry, SubsystemVendorId) == 10, "vendor id");
static_assert(offsetof(VersionCtrEntry, Model) == 20, "model");
static_assert(offsetof(VersionCtrEntry, BiosVersion) == 52, "BIOS version");
static_assert(offsetof(VersionCtrEntry, FirmwareVersion) == 58, "firmware version");
static_assert(offsetof(VersionCtrEntry, ImageFile) == 61, "image file");
static_assert(offsetof(VersionCtrEntry, MultibootVersion) == 317, "multiboot version");

extern VersionCtrEntry *g_VersionCtrEntryList;

// A zero-filled entry; NULL without memory.
VersionCtrEntry *CreateNewEntry(void);
// Appends the entry at the tail; the head of the list.
VersionCtrEntry *InsertNewEntry(VersionCtrEntry *entry);
void DeleteFlashCtrVersionList(void);
void PrintFlashCtrVersionList(const VersionCtrEntry *first);
// The dot-separated decimal parts of text (cut to 11 characters, empty
// parts skipped), each modulo 256, into at most width bytes of destination,
// followed by a 0 byte when the field has room for it. 0; -1 for a NULL text
// or destination.
int FillVersion(const char *text, uint8_t *destination, size_t width);
// 0 loaded (appended to the list); 330 the file cannot be opened; 115 no
// memory (the whole list is discarded).
uint32_t BuildFlashCtrListFromFile(const char *path);
// The first list entry of the port's subsystem ids copied whole into
// destination; untouched without a match or a device.
VersionCtrEntry *GetVersionFromFlashCtrFile(SDMDevice *device, VersionCtrEntry *destination);
// destination filled from what the adapter carries; NULL for a NULL device.
VersionCtrEntry *BuildFlashCtrListFromHBA(SDMDevice *device, VersionCtrEntry *destination);
// 1 when the adapter (versions in adapterEntry) should get the image of
// fileEntry under g_iFlashMode, else 0.
int GetFlashUpdatePolicy(SDMDevice *device, const VersionCtrEntry *adapterEntry, const VersionCtrEntry *fileEntry);

}  // extern "C"

namespace hbacore {
// The lines of an open list file appended to the list: 0, or 115 (the whole
// list discarded).
uint32_t BuildFlashCtrListFromStream(FILE *stream);
}  // namespace hbacore
