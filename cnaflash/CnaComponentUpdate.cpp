#include "cnaflash/CnaComponentUpdate.h"

#include <cstdio>
#include <cstring>

#include "cnaflash/CnaFlowSupport.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "core/VpdRecord.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashRegion.h"
#include "flash/PciRom.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr int kVpdReadTries = 18;
constexpr uint32_t kVpdRetryWait = 5;

bool IsVpdRegion(uint32_t region) {
  static const uint32_t kCodes[] = {0x14, 0x16, 0x50, 0x52, 0x81, 0xD4, 0xD6, 0xD8, 0xDA, 0x10C, 0x10E, 0x110, 0x112};
  for (uint32_t c : kCodes)
    if (c == region) return true;
  return false;
}

// The component's place in an image of imageLength bytes; false when it
// does not lie wholly inside.
bool ComponentSpan(const ILT_Region_t *entry, uint32_t imageLength, uint32_t *offset, uint32_t *length) {
  *offset = HLPR_GetDoubleWord(entry->offsetLow, entry->offsetHigh);
  *length = HLPR_GetDoubleWord(entry->sizeLow, entry->sizeHigh);
  return *offset <= imageLength && *length <= imageLength - *offset;
}

bool CopyComponent(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, uint32_t imageLength,
                   const char *fn, uint32_t *offset, uint32_t *length) {
  if (!buffer || !image || !entry) return false;
  if (!ComponentSpan(entry, imageLength, offset, length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component of region 0x%x lies outside the image", fn, entry->regionType);
    return false;
  }
  memcpy(buffer + *offset, image + *offset, *length);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x, 0x%x bytes at 0x%x", fn, entry->regionType, *length, *offset);
  return true;
}

// Up to 18 whole reads, 5 s after each failure.
uint32_t ReadVpd(SDMDevice *device, uint8_t *buffer, uint32_t size, uint32_t region) {
  uint32_t st = 0;
  for (int i = 0; i < kVpdReadTries; ++i) {
    st = SDGetOptionRomEx(device->DeviceHandle, 0, buffer, size, region);
    if (st == SD_STATUS_OK) return 0;
    PADMLogMessage(CORE_MSG_DEBUG, "Reading VPD region 0x%x failed: %s", region, SDGetErrorString(st));
    OSSSleep(kVpdRetryWait);
  }
  return st ? st : 1;
}

}  // namespace

namespace hbacore {
namespace cna {

uint32_t EditVpdVersions(SDMDevice *device, const SFlashImageVersion *versions, uint8_t *vpd, uint32_t size) {
  if (!device || !versions || !vpd) return 8;
  uint32_t st = 0;
  char text[32];
  if (CoreDeviceFamilyHas(device, kTraitVpdFcVersionKeywords))
    st = static_cast<uint32_t>(UpdateFcVersionKeywords(vpd, size, versions, "UpdateK9TVpdRegion"));
  const uint8_t *mb = versions->MultibootNew;
  if (st == 0) {
    snprintf(text, sizeof text, "%02d%02d%02d", mb[0], mb[1], mb[2]);
    if (UpdateVpdField(vpd, size, "RM", text) != 0) {
      int r = UpdateVpdField(vpd, size, "V9", text);
      if (r != 0 && r != 164) st = static_cast<uint32_t>(r);
    }
  }
  if (st == 0) {
    snprintf(text, sizeof text, "FFV%02d.%02d.%02d", mb[0], mb[1], mb[2]);
    int r = UpdateVpdField(vpd, size, "VV", text);
    if (r != 0 && r != 164) st = 168;
  }
  return st;
}

}  // namespace cna
}  // namespace hbacore

extern "C" {

int UpdateCNAFirmware(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, uint32_t imageLength) {
  uint32_t offset = 0, length = 0;
  return CopyComponent(buffer, image, entry, imageLength, "UpdateCNAFirmware", &offset, &length) ? 1 : 0;
}

int UpdateCNAFCoEBootCode(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                          const SubSystemInfo *target, uint16_t deviceId, uint32_t imageLength) {
  uint32_t offset = 0, length = 0;
  if (!target || !CopyComponent(buffer, image, entry, imageLength, "UpdateCNAFCoEBootCode", &offset, &length))
    return 0;
  char model[33] = {0};
  memcpy(model, target->Model, sizeof target->Model);
  int st = UpdateAllPciHeaders(buffer + offset, length, target->SubVendorId, target->SubDeviceId, deviceId, model);
  if (st & 0xFF) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateCNAFCoEBootCode: PCI headers not updated (%d)", st);
    return 0;
  }
  return 1;
}

uint32_t UpdateK9TVpdRegion(SDMDevice *device, const SFlashImageVersion *versions, uint32_t region, uint32_t size,
                            uint8_t *save, uint16_t resetDisable) {
  if (!device) return 8;
  if (!IsVpdRegion(region) || !versions) return 37;
  auto *vpd = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!vpd) return 115;
  uint32_t st = ReadVpd(device, vpd, size, region) == 0 ? 0 : 37;
  if (st == 0) st = hbacore::cna::EditVpdVersions(device, versions, vpd, size);
  if (st == 0) {
    uint32_t w = AppUpdateOptionRomEx2(device, vpd, region, size, resetDisable);
    if (w != 0 && w != kResetDisabled)
      st = 39;
    else if (CoreCheckOptionRomData(device, region, size, vpd, size) != 0)
      st = 161;
    if (save) memcpy(save, vpd, size);
  }
  CoreFree(vpd);
  return st;
}

uint32_t UpdateAndRestoreOrviaFcVPD(SDMDevice *device, const SFlashImageVersion *versions, uint32_t size,
                                    uint32_t region, uint16_t resetDisable) {
  auto *save = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!save) return 115;
  uint32_t st = UpdateK9TVpdRegion(device, versions, region, size, save, resetDisable);
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAndRestoreOrviaFcVPD: region 0x%x: %s (%u)", region,
                 st == 0     ? "updated"
                 : st == 161 ? "corrupted"
                 : st == 166 ? "blank"
                             : "unable to update",
                 st);
  CoreFree(save);
  return st;
}

uint32_t CheckForValidVpdRegion(SDMDevice *device, uint32_t region, uint32_t length) {
  if (!device) return 8;
  if (!IsVpdRegion(region)) return 36;
  uint32_t layoutSize = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, &layoutSize);
  if (st != 0) return st;
  if (length == 0) return 0;
  auto *vpd = static_cast<uint8_t *>(CoreZMalloc(length));
  if (!vpd) return 115;
  if (ReadVpd(device, vpd, length, region) != 0)
    st = 36;
  else if (IsBlankVpd(vpd, length))
    st = 166;
  else if (verifyVpdStartTag(vpd, length) != 0 || verifyVpdEndTag(vpd, length) != 0)
    st = 161;
  CoreFree(vpd);
  return st;
}

}  // extern "C"
