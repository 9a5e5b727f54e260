// Chip family codes and family predicates: pure functions of the PCI ids in
// a device record's chip property.
#include "core/ChipFamily.h"

#include <cstring>
#include <initializer_list>

#include "core/AdapterPredicates.h"
#include "core/CoreSettings.h"
#include "core/SdmDevice.h"

namespace {

struct FamilyEntry {
  uint16_t id;
  int8_t code;
};

// Sorted by device id.
constexpr FamilyEntry kFamilies[] = {
    {0x2031, 24}, {0x2061, 25}, {0x2071, 25}, {0x2081, 27}, {0x2089, 27}, {0x2100, 0},  {0x2171, 25},
    {0x2181, 27}, {0x2189, 27}, {0x2200, 1},  {0x2261, 25}, {0x2271, 25}, {0x2281, 27}, {0x2289, 27},
    {0x2300, 2},  {0x2310, 3},  {0x2312, 4},  {0x2322, 5},  {0x2371, 25}, {0x2381, 27}, {0x2389, 27},
    {0x2422, 10}, {0x2432, 11}, {0x2831, 24}, {0x2871, 25}, {0x2881, 27}, {0x2971, 25}, {0x2981, 27},
    {0x2989, 27}, {0x2A61, 25}, {0x2B61, 25}, {0x5422, 8},  {0x5432, 9},  {0x6312, 6},  {0x6322, 7},
    {0x8000, 14}, {0x8001, 15}, {0x8020, 16}, {0x8021, 17}, {0x8022, 18}, {0x8023, 19}, {0x8030, 20},
    {0x8031, 21}, {0x8032, 22}, {0x8033, 23}, {0x8041, 26}, {0x8044, 26}, {0x8432, 13}, {0x8831, 21},
};

bool idIn(uint16_t id, std::initializer_list<uint16_t> ids) {
  for (uint16_t x : ids)
    if (x == id) return true;
  return false;
}

}  // namespace

extern "C" {

int32_t CoreGetVCXTypeOfDeviceId(uint16_t deviceId) {
  size_t lo = 0, hi = sizeof kFamilies / sizeof kFamilies[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kFamilies[mid].id == deviceId) return kFamilies[mid].code;
    if (kFamilies[mid].id < deviceId) lo = mid + 1;
    else hi = mid;
  }
  return 12;
}

uint16_t CoreGetDeviceId(const SDMDevice *record) { return record ? sdm::DeviceId(record) : 0; }
uint16_t CoreGetSubVendorId(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceChipProperty, 4) : 0;
}

int32_t CoreGetVCXType(const SDMDevice *record) {
  return record ? CoreGetVCXTypeOfDeviceId(CoreGetDeviceId(record)) : 0;
}

int32_t CoreGetVCX4GbType(const SDMDevice *record) {
  if (!record) return 0;
  uint16_t id = CoreGetDeviceId(record);
  if (id == 0x2422 || id == 0x2432) return 1;
  if (id == 0x5422 || id == 0x5432) return 2;
  return 0;
}

int32_t CoreGetVCX8GbType(const SDMDevice *record) {
  return record && idIn(CoreGetDeviceId(record), {0x2532, 0x2533}) ? 1 : 0;
}

int32_t CoreGetVCX16GbType(const SDMDevice *record) {
  return record && idIn(CoreGetDeviceId(record), {0x2031, 0x2831}) ? 1 : 0;
}

int32_t CoreGetVCX32GbType(const SDMDevice *record) {
  return record && idIn(CoreGetDeviceId(record), {0x2071, 0x2261}) ? 1 : 0;
}

int32_t CoreGetVCX64GbType(const SDMDevice *record) {
  return record && idIn(CoreGetDeviceId(record),
                        {0x2081, 0x2089, 0x2181, 0x2189, 0x2281, 0x2289, 0x2381, 0x2389, 0x2881})
             ? 1
             : 0;
}

int32_t CoreGetVCX91xxType(const SDMDevice *record) {
  if (!record) return 0;
  switch (CoreGetDeviceId(record)) {
    case 0x8000: return 1;
    case 0x8001: return 2;
    case 0x8020: return 3;
    case 0x8021: return 4;
    case 0x8022: return 5;
    case 0x8023: return 6;
    case 0x8030: return 7;
    case 0x8031: case 0x8831: return 8;
    case 0x8032: return 9;
    case 0x8033: return 10;
    default: return 0;
  }
}

int32_t CoreGetCNAType(const SDMDevice *record) {
  if (!record) return 0;
  uint16_t id = CoreGetDeviceId(record);
  if (idIn(id, {0x8001, 0x8021, 0x8031, 0x8044, 0x8432, 0x8831})) return 1;
  return id == 0x2432 && CoreGetSubVendorId(record) == 0x1137 ? 1 : 0;
}

int32_t GetSpecificVCX4GbType(const SDMDevice *record) {
  if (!record) return 0;
  switch (CoreGetDeviceId(record)) {
    case 0x2422: return 1;
    case 0x2432: return 3;
    case 0x5422: return 2;
    case 0x5432: return 4;
    case 0x8432: return 5;
    default: return 0;
  }
}

int32_t FindWhichVCX2GType(const SDMDevice *record) {
  if (!record) return -1;
  switch (CoreGetDeviceId(record)) {
    case 0x2200: return 0;
    case 0x2300: case 0x2310: case 0x2312: return 1;
    case 0x2322: return 3;
    case 0x6312: return 2;
    case 0x6322: return 4;
    default: return -1;
  }
}

int32_t Get4GbAnd8GbVCXType(const SDMDevice *record) {
  if (!record) return -1;
  switch (CoreGetVCXType(record)) {
    case 12: return isHRN8GMezzHBA(record) == 1 ? 1 : 4;
    case 15: return 5;
    case 17: return 6;
    case 21: return 7;
    case 24: return 8;
    case 25: return 9;
    case 26: return 10;
    case 27: return 11;
    default: break;
  }
  int32_t g4 = CoreGetVCX4GbType(record);
  if (g4) return g4;
  return CoreGetDeviceId(record) == 0x8432 ? 3 : 0;
}

int32_t CoreIsK9T(const SDMDevice *record) { return CoreGetDeviceId(record) == 0x8021 ? 1 : 0; }

int32_t CoreIsOrvia(const SDMDevice *record) {
  return idIn(CoreGetDeviceId(record), {0x2031, 0x2831, 0x8031, 0x8831}) ? 1 : 0;
}

int32_t CoreIsTamra(const SDMDevice *record) { return idIn(CoreGetDeviceId(record), {0x8041, 0x8044}) ? 1 : 0; }
int32_t CoreIsOstra(const SDMDevice *record) { return CoreIsTamra(record); }

int32_t CoreIsSarnick(const SDMDevice *record) {
  return idIn(CoreGetDeviceId(record), {0x2061, 0x2261, 0x2A61, 0x2B61}) ? 1 : 0;
}

int32_t CoreIsVarek(const SDMDevice *record) {
  return CoreGetVCXTypeOfDeviceId(CoreGetDeviceId(record)) == 25 ? 1 : 0;
}

int32_t CoreIsDovo(const SDMDevice *record) {
  return CoreGetVCXTypeOfDeviceId(CoreGetDeviceId(record)) == 27 ? 1 : 0;
}

int32_t CoreIsHostSystemType(const char *pattern) {
  HostInformation *info = CreateNewHostInformation();
  if (!info) return 0;
  if (GetHostInformation(info) != 0) {
    DeleteHostInformation(info);
    return 0;
  }
  info->HostSystemType[sizeof info->HostSystemType - 1] = '\0';
  int32_t hit = pattern && strstr(info->HostSystemType, pattern) ? 1 : 0;
  DeleteHostInformation(info);
  return hit;
}

int32_t CoreIsHostSystemEFISupportedType(void) {
  return CoreIsHostSystemType("IA64") || CoreIsHostSystemType("ia64") || CoreIsHostSystemType("Mac OS X i386") ? 1
                                                                                                                 : 0;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// The 16 Gb board variant, told by the subsystem ids of the port's NVRAM.

#include "platform/zarudevo/zarudevo.h"

namespace {
constexpr uint16_t kMireloDeviceId = 0x2031;
constexpr uint32_t kMireloSubsystemId = 0x240;
constexpr uint32_t kMireloSubsystemVendor = 0x1D7A;
}  // namespace

extern "C" int32_t CoreGetVCX16GbMireloType(const SDMDevice *record) {
  if (!record || CoreGetDeviceId(record) != kMireloDeviceId) return 0;
  if (SDGetVariableValue(record->DeviceHandle, record->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID) !=
      kMireloSubsystemId)
    return 0;
  return SDGetVariableValue(record->DeviceHandle, record->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR) ==
                 kMireloSubsystemVendor
             ? 1
             : 0;
}
