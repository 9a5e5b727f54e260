#include "cnaflash/K9TImageSteps.h"

#include <cstring>

#include "cnaflash/CnaComponentUpdate.h"
#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/CnaImageVersions.h"
#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flash/PciRom.h"

namespace {

using hbacore::cna::CopyBootCode;
using hbacore::cna::CopyComponent;
using hbacore::cna::kResetDisabled;
using hbacore::cna::kWholeImage;

int Copied(bool done) { return done ? 1 : 0; }

// The landed FCoE boot code copy takes the image length last.
int OrviaFCoEBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                      const SubSystemInfo *target, uint16_t deviceId) {
  return UpdateCNAFCoEBootCode(buffer, image, entry, target, deviceId, imageSize);
}

uint32_t Written(uint32_t st) {
  if (st == kResetDisabled) {
    PADMLogMessage(CORE_MSG_DEBUG, "Region written with the adapter reset disabled");
    return 0;
  }
  return st;
}

}  // namespace

extern "C" {

int UpdateK9TFCoEBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                          const SubSystemInfo *target, uint16_t deviceId) {
  return Copied(CopyBootCode(buffer, image, imageSize, entry, target, deviceId, UpdateAllPciHeaders, true,
                             "UpdateK9TFCoEBootCode"));
}

int UpdateK9TNICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyBootCode(buffer, image, imageSize, entry, nullptr, 0, nullptr, true, "UpdateK9TNICBootCode"));
}

int UpdateCNANICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                         const SubSystemInfo *, uint16_t deviceId) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateCNANICBootCode: device id 0x%x", deviceId);
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateCNANICBootCode"));
}

int UpdateK9TNICPartition(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateK9TNICPartition"));
}

int UpdateK9TiSCSIBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                           const SubSystemInfo *target, uint16_t deviceId) {
  return Copied(CopyBootCode(buffer, image, imageSize, entry, target, deviceId, UpdateiSCSIPciHeaders, true,
                             "UpdateK9TiSCSIBootCode"));
}

int UpdateCNAiSCSIBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                           const SubSystemInfo *target, uint16_t deviceId) {
  return Copied(CopyBootCode(buffer, image, imageSize, entry, target, deviceId, UpdateiSCSIPciHeaders, false,
                             "UpdateCNAiSCSIBootCode"));
}

int UpdateCNACRBInitRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateCNACRBInitRegion"));
}

int UpdateCNAPegTuneRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateCNAPegTuneRegion"));
}

int UpdateK9TBoardConfigRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateK9TBoardConfigRegion"));
}

int UpdateCNABootLoaderRegion(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateCNABootLoaderRegion"));
}

int CombineK9TImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                    const SubSystemInfo *target) {
  if (!entry) return 0;
  switch (entry->regionType) {
    case 0x07: return UpdateK9TFCoEBootCode(buffer, image, imageSize, entry, target, 0x8021) ? 0 : -20;
    case 0x2E: return UpdateK9TNICBootCode(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x4F: return UpdateK9TiSCSIBootCode(buffer, image, imageSize, entry, target, 0x8022) ? 0 : -23;
    case 0x70: return UpdateCNACRBInitRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x71: return UpdateK9TBoardConfigRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x72: return UpdateCNABootLoaderRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x73: return UpdateCNAPegTuneRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x74:
    case 0x97: return UpdateCNAFirmware(buffer, image, entry, imageSize) ? 0 : -21;
    case 0x78:
    case 0x79: return UpdateK9TNICBootCode(buffer, image, imageSize, entry) ? 0 : -20;
    case 0x7A:
    case 0x7B: return UpdateK9TNICPartition(buffer, image, imageSize, entry) ? 0 : -20;
    case 0x7C:
    case 0x7D: return UpdateK9TiSCSIBootCode(buffer, image, imageSize, entry, target, 0x8022) ? 0 : -20;
    case 0x7E:
    case 0x7F: return UpdateK9TFCoEBootCode(buffer, image, imageSize, entry, target, 0x8021) ? 0 : -20;
    default: PADMLogMessage(CORE_MSG_DEBUG, "CombineK9TImage: Unrecognized Image Type...\n"); return 0;
  }
}

int CombineOrviaImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                      const SubSystemInfo *target) {
  if (!entry) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CombineOrviaImage: region 0x%x chip revision 0x%x (adapter 0x%x)",
                 entry->regionType, entry->chipRevision, target ? target->ChipRevision : 0);
  switch (entry->regionType) {
    case 0x01: return UpdateCNAFirmware(buffer, image, entry, imageSize) ? 0 : -21;
    case 0x07: return OrviaFCoEBootCode(buffer, image, imageSize, entry, target, 0x2031) ? 0 : -20;
    case 0x2E: return UpdateCNANICBootCode(buffer, image, imageSize, entry, target, 0x8030) ? 0 : -17;
    case 0x4F: return UpdateCNAiSCSIBootCode(buffer, image, imageSize, entry, target, 0x8032) ? 0 : -23;
    case 0x70:
      if (entry->chipRevision != 0 && (!target || entry->chipRevision != target->ChipRevision)) return 0;
      return UpdateCNACRBInitRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x72: return UpdateCNABootLoaderRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x73: return UpdateCNAPegTuneRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x97: return UpdateCNAFirmware(buffer, image, entry, imageSize) ? 0 : -21;
    case 0xA2: return OrviaFCoEBootCode(buffer, image, imageSize, entry, target, 0x8031) ? 0 : -20;
    case 0xA4: return UpdateCNAFirmware(buffer, image, entry, imageSize) ? 0 : -21;
    default: PADMLogMessage(CORE_MSG_DEBUG, "CombineOrviaImage: Unrecognized Image Type...\n"); return 0;
  }
}

int CombineK9TImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t,
                                      int16_t cardType, const SubSystemInfo *target) {
  return hbacore::cna::CombineComponents(buffer, image, imageSize, cardType, target, nullptr, CombineK9TImage,
                                         "CombineK9TImageComponentsInBuffer");
}

int CombineOrviaImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t,
                                        int16_t cardType, const SubSystemInfo *target, uint16_t chipRevision) {
  return hbacore::cna::CombineComponents(buffer, image, imageSize, cardType, target, &chipRevision,
                                         CombineOrviaImage, "CombineOrviaImageComponentsInBuffer");
}

void InitK9TFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t chipRevision) {
  if (!sequence) return;
  for (uint32_t i = 0; i < count; ++i) sequence[i] = 0;
  const uint32_t codes[] = {0x07, 0x4F, 0x2E, 0x70, 0x72, 0x73, chipRevision == 0x54 ? 0x74u : 0x97u, 0x81};
  memcpy(sequence, codes, sizeof codes);
  for (uint32_t i = 0; i < count && i < 8; ++i)
    PADMLogMessage(CORE_MSG_DEBUG, "InitK9TFlashUpdateSequence: %d: 0x%x", static_cast<int>(i), sequence[i]);
}

uint32_t FCUpdateK9TOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetDisable) {
  if (!device || !data) return 19;
  hbacore::cna::LogRegionWrite("FCUpdateK9TOptionRom", device, region, size);
  const uint32_t request = hbacore::cna::RequestRegion();
  bool allowed = false;
  if (request == kWholeImage) {
    const uint32_t firmware = GetAdapterChipRevision(device) == 0x54 ? 0x74 : 0x97;
    for (uint32_t code : {0x07u, 0x4Fu, 0x70u, 0x72u, 0x73u, firmware, 0x81u}) allowed = allowed || code == region;
  } else {
    allowed = region == request && region != kWholeImage;
  }
  if (!allowed) return 19;
  return Written(AppUpdateOptionRomEx2(device, data, region, size, resetDisable));
}

uint32_t EthernetUpdateK9TOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                                    uint16_t resetDisable) {
  if (!device || !data || hbacore::cna::RequestRegion() != kWholeImage) return 8;
  if (region != 0x2E && region != 0x7A && region != 0x7B) return 8;
  hbacore::cna::LogRegionWrite("EthernetUpdateK9TOptionRom", device, region, size);
  return Written(AppUpdateOptionRomEx2(device, data, region, size, resetDisable));
}

uint32_t FCUpdateOrviaOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size) {
  if (!device || !data) return 19;
  hbacore::cna::LogRegionWrite("FCUpdateOrviaOptionRom", device, region, size);
  return Written(AppUpdateOptionRomEx2(device, data, region, size, 0));
}

uint32_t UpdateAndRestoreK9TVPD(SDMDevice *device, const SFlashImageVersion *versions, uint32_t size,
                                uint16_t resetDisable) {
  auto *save = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!save) return 115;
  const uint32_t st = UpdateK9TVpdRegion(device, versions, 0x81, size, save, resetDisable);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAndRestoreK9TVPD: %s (%u)",
                 st == 0     ? "VPD updated"
                 : st == 161 ? "VPD corrupted"
                 : st == 166 ? "VPD blank"
                             : "unable to update VPD",
                 st);
  CoreFree(save);
  return st;
}

int DisplayCNAK9TFlashComponentVersions(const SFlashImageVersion *versions) {
  return DisplayFlashComponentVersions(versions);
}

}  // extern "C"
