#include "cnaflash/CnaFlowSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/VpdRecord.h"
#include "flash/CardTypeList.h"
#include "flash/FlashChecksum.h"
#include "flash/OptionRomRequest.h"
#include "flash/PciRom.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {
namespace cna {

uint32_t RequestRegion() { return g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : kWholeImage; }

std::string ModelText(const SDMDevice *device) {
  char raw[33] = {0}, model[33] = {0};
  if (!device) return "";
  memcpy(raw, sdm::Model(device), 32);
  StripEndWhiteSpace(raw, model);
  std::string text(model);
  if (isSUNHBA(device) && text.find("-S") == std::string::npos) text += "-S";
  return text;
}

SubSystemInfo CombineTarget(const SDMDevice *device, uint16_t chipRevision) {
  SubSystemInfo t{};
  t.SubVendorId = sdm::Get16(device->DeviceChipProperty, 4);
  t.SubDeviceId = sdm::Get16(device->DeviceChipProperty, 6);
  t.Instance = device->Instance;
  t.RequestedRegion = RequestRegion();
  t.DeviceId = sdm::DeviceId(device);
  t.ChipRevision = chipRevision;
  memcpy(t.Model, sdm::Model(device), sizeof t.Model);
  return t;
}

bool ComponentSpan(const ILT_Region_t *entry, uint32_t imageLength, uint32_t *offset, uint32_t *length) {
  *offset = HLPR_GetDoubleWord(entry->offsetLow, entry->offsetHigh);
  *length = HLPR_GetDoubleWord(entry->sizeLow, entry->sizeHigh);
  return *offset <= imageLength && *length <= imageLength - *offset;
}

bool CopyComponent(uint8_t *buffer, const uint8_t *image, uint32_t imageLength, const ILT_Region_t *entry,
                   const char *fn) {
  if (!buffer || !image || !entry) return false;
  uint32_t offset = 0, length = 0;
  if (!ComponentSpan(entry, imageLength, &offset, &length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component of region 0x%x lies outside the image", fn, entry->regionType);
    return false;
  }
  memcpy(buffer + offset, image + offset, length);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x, 0x%x bytes at 0x%x", fn, entry->regionType, length, offset);
  return true;
}

bool CopyBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                  const SubSystemInfo *target, uint16_t deviceId, HeaderRewrite rewrite, bool locator, const char *fn) {
  if ((rewrite && !target) || !CopyComponent(buffer, image, imageSize, entry, fn)) return false;
  uint32_t offset = 0, length = 0;
  ComponentSpan(entry, imageSize, &offset, &length);
  if (rewrite) {
    char model[33] = {0};
    memcpy(model, target->Model, sizeof target->Model);
    const int st = rewrite(buffer + offset, length, target->SubVendorId, target->SubDeviceId, deviceId, model);
    if (st & 0xFF) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: PCI headers not updated (%d)", fn, st);
      return false;
    }
  }
  if (!locator) return true;
  const uint8_t *end = GetBootCodeEnd(buffer + offset, length);
  if (!end) return true;
  const size_t at = static_cast<size_t>(end - buffer);
  if (at > imageSize || imageSize - at < FLTDS_SIZE || !ValidateFLTLocator(end)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to validate FLTDS.", fn);
    return false;
  }
  return true;
}

int CombineComponents(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, int16_t cardType,
                      const SubSystemInfo *target, const uint16_t *chipRevision, CombineOne combine, const char *fn) {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image);
  if (!buffer || !image || imageSize < sizeof(ILT_Header_t) || ILT_ValidateImageBounds(table, imageSize) != 0)
    return 0;
  int count = 0;
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  for (uint16_t i = 0; i + 1 < entries; ++i) {
    const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
    if (!e) {
      count = -1;
      continue;
    }
    if (!CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType))) continue;
    if (chipRevision && !HwRevComapre(*chipRevision, e->chipRevision)) continue;
    const int st = combine(buffer, e, image, imageSize, target);
    if (st & 0xFF) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x failed (%d)", fn, e->regionType, st);
      return st & 0xFF;
    }
    ++count;
  }
  UdpateTimeStamp(reinterpret_cast<ILT_Header_t *>(buffer), table);
  return count;
}

bool LayoutSize(const std::vector<RegionEntry> &layout, uint32_t code, uint32_t *size) {
  for (const RegionEntry &e : layout)
    if (e.code == code && e.size != 0) {
      *size = e.size;
      return true;
    }
  return false;
}

bool RegionImage(std::vector<uint8_t> &out, uint32_t regionSize, const uint8_t *combined, uint32_t combinedLength,
                 const ILT_Region_t *entry, bool withTable) {
  uint32_t offset = 0, length = 0;
  if (!ComponentSpan(entry, combinedLength, &offset, &length)) return false;
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined);
  const uint32_t tableLength = withTable ? ILT_Header_GetTableLength(table) : 0;
  if (length > regionSize) return false;
  if (tableLength > combinedLength || tableLength > regionSize - length) return false;
  try {
    out.assign(regionSize, 0xFF);
  } catch (const std::bad_alloc &) {
    out.clear();
    return false;
  }
  memcpy(out.data(), combined + offset, length);
  if (tableLength) memcpy(out.data() + length, combined, tableLength);
  return true;
}

uint32_t RegionNeed(const uint8_t *combined, uint32_t combinedLength, const ILT_Region_t *entry, bool withTable) {
  uint32_t offset = 0, length = 0;
  ComponentSpan(entry, combinedLength, &offset, &length);
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined);
  return length + (withTable ? ILT_Header_GetTableLength(table) : 0u);
}

int UpdateFcVersionKeywords(uint8_t *vpd, uint32_t size, const SFlashImageVersion *versions, const char *fn) {
  const struct {
    const char *keyword;
    const uint8_t *v;
    int parts;
  } fields[] = {{"V1", versions->FcEfiNew, 2},
                {"V3", versions->FcFirmwareNew, 3},
                {"V4", versions->FcBiosNew, 2},
                {"V5", versions->FcFcodeNew, 2}};
  char text[32];
  for (const auto &f : fields) {
    if (f.parts == 2)
      snprintf(text, sizeof text, "%02d.%02d", f.v[0], f.v[1]);
    else
      snprintf(text, sizeof text, f.v[0] > 99 ? "%03d.%03d.%03d" : "%02d.%02d.%02d", f.v[0], f.v[1], f.v[2]);
    const int r = UpdateVpdField(vpd, size, f.keyword, text);
    if (r == 164)
      PADMLogMessage(CORE_MSG_DEBUG, "%s: keyword %s absent", fn, f.keyword);
    else if (r != 0)
      return r;
  }
  return 0;
}

void LogRegionWrite(const char *fn, const SDMDevice *device, uint32_t region, uint32_t size) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x, size 0x%x, HBA %u (%s)", fn, region, size, device->Instance,
                 ModelText(device).c_str());
}

void Progress(const char *text) {
  if (!bXmlOutPut) pafxDiagnosticsPrint(text);
}

void Say(const char *text) {
  if (!bXmlOutPut) pafxPrint(text);
}

}  // namespace cna
}  // namespace hbacore
