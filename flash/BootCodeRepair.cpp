#include "flash/BootCodeRepair.h"

#include <cstring>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/FlashLayoutTable.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/PciRom.h"
#include "flash/PreservedAreas.h"
#include "flash/VarekSequences.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr uint32_t kFlashLayoutRegion = 0x1C;

void Text(const char *text) {
  if (!bXmlOutPut) pafxPrint(text);
}

// The boot code region the adapter runs and its image set.
uint32_t RunningBootCode(SDMDevice *device, uint32_t *imageSet, bool *noMemory) {
  *imageSet = 1;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (!CoreFamilyHas(family->family, kTraitActiveRegions))
    return CoreFamilyHas(family->family, kTraitConvergedBootCode) ? 0xA2 : 0x07;
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, 0x95, &size) != 0 || size < IMAGE_STATUS_HEADER_SIZE) return 0x07;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!buffer) {
    *noMemory = true;
    return 0;
  }
  uint32_t region = 0x07;
  const uint32_t signature =
      family->dualBank == kDualBankVarek ? IMAGE_STATUS_SIGNATURE_VAREK : IMAGE_STATUS_SIGNATURE_DOVO;
  const auto *header = reinterpret_cast<const ImageStatusHeader *>(buffer);
  if (getHBAOptionROMInfos(device, buffer, size, 0x95) == 0 && CoreIsImageStatusRegionValid(header, signature) &&
      CoreGetImageStatusMask(header) != 1) {
    region = 0x09;
    *imageSet = 2;
  }
  CoreFree(buffer);
  return region;
}

}  // namespace

extern "C" {

int FixAdapterOptionRomBootCode(SDMDevice *device) {
  if (!device) return -1;
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    pafxPrint(FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0],
                         w[1], w[2], w[3], w[4], w[5], w[6], w[7])
                  .c_str());
    return 286;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "FixAdapterOptionRomBootCode: chip revision 0x%x", GetAdapterChipRevision(device));
  const uint32_t ssdid = SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID);
  const uint32_t ssvid =
      SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR);
  // The running boot code is read and written back repaired with no other
  // process changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    pafxPrint(hbacore::AdapterChangeLock::RefusalText());
    return 34;
  }
  uint32_t imageSet = 1;
  bool noMemory = false;
  const uint32_t region = RunningBootCode(device, &imageSet, &noMemory);
  if (noMemory) return 115;
  // Both buffers and the write take the region's size from the layout.
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, &size);
  if (st != 0) return static_cast<int>(st);
  auto *current = static_cast<uint8_t *>(CoreZMalloc(size));
  auto *repaired = current ? static_cast<uint8_t *>(CoreZMalloc(size)) : nullptr;
  if (!repaired) {
    pafxPrint("Unable to allocate memory for read buffer!");
    if (current) CoreFree(current);
    return 115;
  }
  int result = 0;
  st = getHBAOptionROMInfos(device, current, size, region);
  if (st != 0) {
    result = static_cast<int>(st);
  } else {
    memcpy(repaired, current, size);
    char model[19] = {0};
    memcpy(model, sdm::Model(device), 18);
    const int pci = UpdateAllPciHeaders(repaired, size, ssvid & 0xFFFF, ssdid & 0xFFFF, sdm::DeviceId(device), model);
    uint32_t target = region;
    GetActualRegionToUpdate(region, &target, imageSet);
    if (pci & 0xFF) {
      result = pci & 0xFF;
    } else if (CorePreserveVCXDefaults(device, current, repaired, size) != 0) {
      Text("Failed");
      pafxPrint(FormatText("Unable to preserve BIOS default area of HBA %u!", device->Instance).c_str());
      result = 34;
    } else {
      if (!bXmlOutPut) pafxDiagnosticsPrint("Updating Adapter FC Boot Code... ");
      uint16_t resetDisable = 0;
      const uint32_t w = AppUpdateOptionRomEx3(device, repaired, target, size, &resetDisable);
      if (w == 0 || w == kResetDisabled) {
        Text("Success");
        result = w == kResetDisabled ? 201 : 0;
      } else {
        Text("Failed");
        pafxPrint((w == kLockdown ? FormatText("Flash update failed with HBA %u (%s). Firmware lockdown mode enabled!",
                                               device->Instance, sdm::Model(device))
                                  : FormatText("Flash update failed on this HBA %u with error (0x%x) (%s)!",
                                               device->Instance, w, SDGetErrorString(w)))
                      .c_str());
        result = 34;
      }
    }
  }
  CoreFree(current);
  CoreFree(repaired);
  return result;
}

int FixAllAdaptersOptionRomBootCode(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !");
    return 8;
  }
  int result = 0;
  char previous[32] = {0};
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    char serial[32] = {0};
    GetAdapterSerialNo(d, serial);
    if (striscmp(serial, previous) != 0) {
      const int st = FixAdapterOptionRomBootCode(d);
      if (st != 0) result = st;
    }
    memcpy(previous, serial, sizeof previous);
  }
  return result;
}

uint16_t GetAdapterFlashLayoutVersion(SDMDevice *device) {
  if (!device) return 0;
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, kFlashLayoutRegion, &size) != 0 || size == 0) return 0;
  std::vector<uint8_t> buffer(size);
  uint32_t st = getHBAOptionROMInfos(device, buffer.data(), size, kFlashLayoutRegion);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashLayoutVersion: read status %u", st);
  if (st != 0) return 0;
  return GetFlashLayoutVersion(reinterpret_cast<const FlashLayoutTable *>(buffer.data()), size);
}

}  // extern "C"
