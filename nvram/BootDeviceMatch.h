// How a requested boot device change compares with a port's boot entries
// (the classifiers of the Fibre Channel boot list and of the NVMe boot
// block), the copy of the list into the FC boot entries, and the NVMe
// entries of the user boot device list.
#pragma once

#include <cstdint>

#include "nvram/BootSettings.h"
#include "nvram/NVMeBootParams.h"

// Result of a classification.
enum BootDeviceMatch : uint32_t {
  BOOT_MATCH_ADD = 0,
  BOOT_MATCH_DUPLICATE = 1,
  BOOT_MATCH_MODIFY = 2,
  BOOT_MATCH_NOTHING = 3,  // remove, or nothing to add
};

extern "C" {
// The first entry of list whose Entry is 0-7 against the record's boot
// entry of that number; BOOT_MATCH_NOTHING when there is none.
uint32_t SearchBootDeviceEntryList(SDMDevice *device, const HBAParamsInfo *record, const SDMBootDevice *list);
// The same against the NVMe boot block's entry.
uint32_t SearchNVMeBootDeviceEntryList(SDMDevice *device, const HBAParamsInfo *params,
                                       const FcNVMeBootParams *block, const SDMBootDevice *list);
// Appends a copy of entry to g_SDMBootDeviceList: 0, or 115 (NULL entry or
// no memory).
int32_t AddNVMeBootDeviceToDeviceList(const SDMBootDevice *entry);
// An NVMe drive mapping as a list entry: 0, 95 a missing name or no memory,
// else the adder's status.
int32_t AddNVMeBootDriveMapping(const uint8_t *nodeName, const uint8_t *portName, uint32_t namespaceId,
                                uint32_t flag, uint32_t entryIndex, uint32_t opMode);
void PrintNVMeBootDeviceList(const SDMBootDevice *list);
// Copies the list into the record's boot entries: 0 (also for an empty
// list); 8 no device; 321 an NVMe target in BIOS mode; 118 a discovered
// target without the LUN asked for (every entry is checked). The refusal's
// text is left in EngineErrorText.
uint32_t UpdateBootDeviceEntryList(SDMDevice *device, HBAParamsInfo *record, const SDMBootDevice *list);
}  // extern "C"
