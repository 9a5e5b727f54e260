#include <cstdio>
#include <cstring>
#include <vector>

#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/CnaMultibootUpdate.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/VpdRecord.h"
#include "flash/CardTypeList.h"
#include "flash/FlashRegion.h"
#include "flash/PciRom.h"

namespace {

using hbacore::cna::kResetDisabled;
using hbacore::cna::kWholeImage;

// VPD statuses the restore tells apart.
constexpr uint32_t kBlankVpd = 166;
bool Corrupted(uint32_t st) { return st == 160 || st == 161; }
bool Written(uint32_t st) { return st == 0 || st == kResetDisabled; }

const uint32_t kSequence[] = {0x2E, 0x41, 0x45, 0x40, 0x07, 0x01};

// Reads one VPD copy whole into a zeroed buffer of size bytes.
uint32_t ReadCopy(SDMDevice *device, uint32_t region, std::vector<uint8_t> &vpd, uint32_t size) {
  vpd.assign(size ? size : 1, 0);
  return getHBAOptionROMInfos(device, vpd.data(), size, region);
}

uint32_t WriteCopy(SDMDevice *device, std::vector<uint8_t> &vpd, uint32_t region, uint32_t size, uint8_t *copy,
                   uint16_t resetDisable) {
  const uint32_t st = AppUpdateOptionRomEx2(device, vpd.data(), region, size, resetDisable);
  if (!Written(st)) return st;
  if (copy) memcpy(copy, vpd.data(), size);
  return 0;
}

// RM with the multiboot version text; V9 when RM cannot be rewritten.
int MultibootKeyword(uint8_t *vpd, uint32_t length, const char *text) {
  if (UpdateVpdField(vpd, length, "RM", text) == 0) return 0;
  return UpdateVpdField(vpd, length, "V9", text);
}

// Both copies of a VPD pair; update(region, save) rewrites one.
template <class Update>
uint32_t UpdateAndRestore(SDMDevice *device, uint32_t first, uint32_t second, uint32_t size, uint16_t resetDisable,
                          const char *fn, Update update) {
  auto *saved = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!saved) return 115;
  uint32_t st = update(first, saved);
  if (st == 0) {
    const uint32_t other = update(second, nullptr);
    if (other == 0 || other == kBlankVpd) {
      st = 0;
    } else if (Corrupted(other)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: copy 0x%x corrupted, restored from 0x%x", fn, second, first);
      st = Written(AppUpdateOptionRomEx2(device, saved, second, size, resetDisable)) ? 0 : 161;
    } else {
      st = other;
    }
  } else if (st == kBlankVpd || Corrupted(st)) {
    if (update(second, saved) == 0 && Written(AppUpdateOptionRomEx2(device, saved, first, size, resetDisable))) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: copy 0x%x rebuilt from 0x%x", fn, first, second);
      st = 0;
    }
  }
  CoreFree(saved);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: status %u", fn, st);
  return st;
}

}  // namespace

extern "C" {

void InitCNAFlashUpdateSequence(uint32_t *sequence) {
  if (sequence) memcpy(sequence, kSequence, sizeof kSequence);
}

int UpdateFirmware(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return hbacore::cna::CopyComponent(buffer, image, imageSize, entry, "UpdateFirmware") ? 1 : 0;
}

int UpdateFCoEBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                       const SubSystemInfo *target, uint16_t deviceId) {
  return hbacore::cna::CopyBootCode(buffer, image, imageSize, entry, target, deviceId, UpdateAllPciHeaders, true,
                                    "UpdateFCoEBootCode")
             ? 1
             : 0;
}

int UpdateNICBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return hbacore::cna::CopyBootCode(buffer, image, imageSize, entry, nullptr, 0, nullptr, true, "UpdateNICBootCode")
             ? 1
             : 0;
}

int UpdateMPIConfigParams(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return hbacore::cna::CopyComponent(buffer, image, imageSize, entry, "UpdateMPIConfigParams") ? 1 : 0;
}

int CombineImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                 const SubSystemInfo *target) {
  if (!entry) return 0;
  switch (entry->regionType) {
    case 0x01: return UpdateFirmware(buffer, image, imageSize, entry) ? 0 : -21;
    case 0x07: return UpdateFCoEBootCode(buffer, image, imageSize, entry, target, 0x8001) ? 0 : -20;
    case 0x2E: return UpdateNICBootCode(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x40: return UpdateFirmware(buffer, image, imageSize, entry) ? 0 : -18;
    case 0x41: return UpdateMPIConfigParams(buffer, image, imageSize, entry) ? 0 : -22;
    case 0x45: return UpdateFirmware(buffer, image, imageSize, entry) ? 0 : -19;
    default:
      PADMLogMessage(CORE_MSG_DEBUG, "CombineImage: Unrecognized Image Type 0x%x", entry->regionType);
      return 0;
  }
}

int CombineImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t,
                                   int16_t cardType, const SubSystemInfo *target) {
  return hbacore::cna::CombineComponents(buffer, image, imageSize, cardType, target, nullptr, CombineImage,
                                         "CombineImageComponentsInBuffer");
}

uint32_t FCUpdateOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetDisable) {
  if (!device || !data) return 8;
  hbacore::cna::LogRegionWrite("FCUpdateOptionRom", device, region, size);
  const uint32_t request = hbacore::cna::RequestRegion();
  const bool covered = request == kWholeImage ? (region == 0x07 || region == 0x01) : region == request;
  if (!covered) return 8;
  return AppUpdateOptionRomEx(device, data, region, size, resetDisable);
}

uint32_t EthernetUpdateOptionRom(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size,
                                 uint16_t resetDisable) {
  if (!device || !data || hbacore::cna::RequestRegion() != kWholeImage) return 8;
  hbacore::cna::LogRegionWrite("EthernetUpdateOptionRom", device, region, size);
  if (region != 0x2E && region != 0x40 && region != 0x41 && region != 0x45) return 8;
  return AppUpdateOptionRomEx2(device, data, region, size, resetDisable);
}

uint32_t UpdateNicVpdRegion(SDMDevice *device, const uint8_t *combined, uint32_t region, uint32_t vpdSize,
                            uint8_t *copy, uint16_t resetDisable) {
  if (!device) return 8;
  if (region != 0x2C && region != 0x2D) return 26;
  if (!combined) return 8;
  const uint32_t cap = CoreDeviceFamilyHas(device, kTraitLargeVpd) ? 1024 : 512;
  const uint32_t keywords = vpdSize < cap ? vpdSize : cap;
  std::vector<uint8_t> vpd;
  uint32_t st = ReadCopy(device, region, vpd, vpdSize);
  if (st != 0) return st;
  char text[8] = {0};
  ILT_Header_GetImageVersionNoSeparator(reinterpret_cast<const ILT_Header_t *>(combined), text);
  const int kw = MultibootKeyword(vpd.data(), keywords, text);
  if (kw != 0) return static_cast<uint32_t>(kw);
  return WriteCopy(device, vpd, region, vpdSize, copy, resetDisable);
}

uint32_t UpdateFCVpdRegion(SDMDevice *device, const SFlashImageVersion *versions, uint32_t region, uint32_t vpdSize,
                           uint8_t *copy, uint16_t resetDisable) {
  if (!device || !versions) return 8;
  if (region != 0x14 && region != 0x16) return 36;
  std::vector<uint8_t> vpd;
  uint32_t st = ReadCopy(device, region, vpd, vpdSize);
  if (st != 0) return st;
  const int fields = hbacore::cna::UpdateFcVersionKeywords(vpd.data(), vpdSize, versions, "UpdateFCVpdRegion");
  if (fields != 0) return static_cast<uint32_t>(fields);
  char text[32];
  const uint8_t *mb = versions->MultibootNew;
  snprintf(text, sizeof text, "%02d%02d%02d", mb[0], mb[1], mb[2]);
  const int kw = MultibootKeyword(vpd.data(), vpdSize, text);
  if (kw != 0) return static_cast<uint32_t>(kw);
  return WriteCopy(device, vpd, region, vpdSize, copy, resetDisable);
}

uint32_t UpdateAndRestoreNicVpds(SDMDevice *device, const uint8_t *combined, uint32_t vpdSize, uint16_t resetDisable) {
  return UpdateAndRestore(device, 0x2C, 0x2D, vpdSize, resetDisable, "UpdateAndRestoreNicVpds",
                          [&](uint32_t region, uint8_t *save) {
                            return UpdateNicVpdRegion(device, combined, region, vpdSize, save, resetDisable);
                          });
}

uint32_t UpdateAndRestoreFCVpds(SDMDevice *device, const SFlashImageVersion *versions, uint32_t vpdSize,
                                uint16_t resetDisable) {
  return UpdateAndRestore(device, 0x14, 0x16, vpdSize, resetDisable, "UpdateAndRestoreFCVpds",
                          [&](uint32_t region, uint8_t *save) {
                            return UpdateFCVpdRegion(device, versions, region, vpdSize, save, resetDisable);
                          });
}

}  // extern "C"
