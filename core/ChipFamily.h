// Chip family codes derived from a port's PCI device id, the speed-class and
// converged-adapter tests beside them, the named family predicates and the
// host-system-type predicates.
#pragma once

#include <cstdint>

#include "core/AdapterFamilies.h"

struct SDMDevice;

extern "C" {

// Family codes 0 to 27 (the numbering is part of the interface; what a code
// decides is a trait of its row, CoreFamilyTraits). 12 is every id not in
// the table.
int32_t CoreGetVCXTypeOfDeviceId(uint16_t deviceId);

// PCI ids of a device record's chip property (0 for a NULL record).
uint16_t CoreGetDeviceId(const SDMDevice *record);
uint16_t CoreGetSubVendorId(const SDMDevice *record);

int32_t CoreGetVCXType(const SDMDevice *record);
// The family row of a device record's code (that of code 0 for a NULL record,
// as CoreGetVCXType answers), and one trait of it.
const AdapterFamilyTraits *CoreDeviceFamily(const SDMDevice *record);
int32_t CoreDeviceFamilyHas(const SDMDevice *record, AdapterFamilyTrait trait);
// The API's own family codes: those of the family table, but 12 for the ids
// the API does not list (0 for a NULL record).
int GetVCXType(const SDMDevice *device);
int32_t CoreGetVCX4GbType(const SDMDevice *record);
int32_t CoreGetVCX8GbType(const SDMDevice *record);
int32_t CoreGetVCX16GbType(const SDMDevice *record);
int32_t CoreGetVCX32GbType(const SDMDevice *record);
int32_t CoreGetVCX64GbType(const SDMDevice *record);
int32_t CoreGetVCX91xxType(const SDMDevice *record);
int32_t CoreGetCNAType(const SDMDevice *record);
int32_t GetSpecificVCX4GbType(const SDMDevice *record);
int32_t FindWhichVCX2GType(const SDMDevice *record);
// Generation number of the feature tables: -1 for a NULL record.
int32_t Get4GbAnd8GbVCXType(const SDMDevice *record);

// The record must not be NULL.
int32_t CoreIsK9T(const SDMDevice *record);
int32_t CoreIsOrvia(const SDMDevice *record);
int32_t CoreIsTamra(const SDMDevice *record);
int32_t CoreIsOstra(const SDMDevice *record);
int32_t CoreIsSarnick(const SDMDevice *record);
int32_t CoreIsVarek(const SDMDevice *record);
int32_t CoreIsDovo(const SDMDevice *record);

int32_t CoreIsHostSystemType(const char *pattern);
int32_t CoreIsHostSystemEFISupportedType(void);

// 1 on the 16 Gb board variant: device id 0x2031 whose current NVRAM image
// holds subsystem id 0x240 and subsystem vendor 0x1D7A (asked of the adapter
// library); else 0, also for a NULL record.
int32_t CoreGetVCX16GbMireloType(const SDMDevice *record);

}  // extern "C"
