// Chip family codes and family predicates: pure functions of the PCI ids in
// a device record's chip property.
#include "core/ChipFamily.h"

#include <cstring>

#include "core/AdapterFamilies.h"
#include "core/AdapterPredicates.h"
#include "core/CoreSettings.h"
#include "core/SdmDevice.h"

namespace {

const AdapterFamilyRow *RowOf(const SDMDevice *record) { return CoreAdapterFamilyRow(CoreGetDeviceId(record)); }
bool Has(const SDMDevice *record, uint64_t fact) { return record && (RowOf(record)->facts & fact); }

}  // namespace

extern "C" {

int32_t CoreGetVCXTypeOfDeviceId(uint16_t deviceId) { return CoreAdapterFamilyRow(deviceId)->family; }

uint16_t CoreGetDeviceId(const SDMDevice *record) { return record ? sdm::DeviceId(record) : 0; }
uint16_t CoreGetSubVendorId(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceChipProperty, 4) : 0;
}

int32_t CoreGetVCXType(const SDMDevice *record) {
  return record ? CoreGetVCXTypeOfDeviceId(CoreGetDeviceId(record)) : 0;
}

const AdapterFamilyTraits *CoreDeviceFamily(const SDMDevice *record) { return CoreFamilyTraits(CoreGetVCXType(record)); }
int32_t CoreDeviceFamilyHas(const SDMDevice *record, AdapterFamilyTrait trait) {
  return CoreFamilyHas(CoreGetVCXType(record), trait);
}

int GetVCXType(const SDMDevice *device) {
  if (!device) return 0;
  const AdapterFamilyRow *row = CoreAdapterFamilyRow(CoreGetDeviceId(device));
  return (row->facts & kFactApiFamily) ? row->family : static_cast<int>(kFamilyNone);
}

int32_t CoreGetVCX4GbType(const SDMDevice *record) { return record ? RowOf(record)->speed4Gb : 0; }
int32_t CoreGetVCX8GbType(const SDMDevice *record) { return Has(record, kFact8Gb) ? 1 : 0; }
int32_t CoreGetVCX16GbType(const SDMDevice *record) { return Has(record, kFact16Gb) ? 1 : 0; }
int32_t CoreGetVCX32GbType(const SDMDevice *record) { return Has(record, kFact32Gb) ? 1 : 0; }
int32_t CoreGetVCX64GbType(const SDMDevice *record) { return Has(record, kFact64Gb) ? 1 : 0; }
int32_t CoreGetVCX91xxType(const SDMDevice *record) { return record ? RowOf(record)->converged91xx : 0; }

int32_t CoreGetCNAType(const SDMDevice *record) {
  if (!record) return 0;
  if (Has(record, kFactCna)) return 1;
  // The 4 Gb PCI Express chip on one board vendor's converged cards.
  return RowOf(record)->specific4Gb == 3 && CoreGetSubVendorId(record) == 0x1137 ? 1 : 0;
}

int32_t GetSpecificVCX4GbType(const SDMDevice *record) { return record ? RowOf(record)->specific4Gb : 0; }
int32_t FindWhichVCX2GType(const SDMDevice *record) { return record ? RowOf(record)->generation2Gb : -1; }

int32_t Get4GbAnd8GbVCXType(const SDMDevice *record) {
  if (!record) return -1;
  const AdapterFamilyTraits *family = CoreDeviceFamily(record);
  if (family->featureTable) {
    if (CoreFamilyHas(family->family, kTraitMezzFirstFeatureTable) && isHRN8GMezzHBA(record) == 1) return 1;
    return family->featureTable;
  }
  return CoreGetVCX4GbType(record);
}

int32_t CoreIsK9T(const SDMDevice *record) { return RowOf(record)->family == kFamilyK9TFc ? 1 : 0; }
int32_t CoreIsOrvia(const SDMDevice *record) { return (RowOf(record)->facts & kFactOrviaChip) ? 1 : 0; }
int32_t CoreIsTamra(const SDMDevice *record) { return RowOf(record)->family == kFamilyTamra ? 1 : 0; }
int32_t CoreIsOstra(const SDMDevice *record) { return CoreIsTamra(record); }
int32_t CoreIsSarnick(const SDMDevice *record) { return (RowOf(record)->facts & kFactSarnickChip) ? 1 : 0; }
int32_t CoreIsVarek(const SDMDevice *record) { return RowOf(record)->family == kFamilyVarek ? 1 : 0; }
int32_t CoreIsDovo(const SDMDevice *record) { return RowOf(record)->family == kFamilyDovo ? 1 : 0; }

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
constexpr uint16_t kMireloDeviceId = 0x2031;  // the 16 Gb FC chip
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
