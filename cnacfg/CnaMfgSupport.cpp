// Shared services of the manufacturing area updates.
#include "cnacfg/CnaMfgSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/FlashRegion.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace cnamfg {

std::string Message(const char *format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

std::string ModelText(const SDMDevice *device, bool suffix) {
  if (!device) return std::string();
  if (suffix) return hbacore::DisplayModel(device);
  char stored[33] = {};
  memcpy(stored, sdm::Model(device), 32);
  char trimmed[33] = {};
  StripEndWhiteSpace(stored, trimmed);
  return trimmed;
}

void Report(bool ok, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(ok ? 0 : 1, ok ? nullptr : text.c_str(), ok ? 1 : 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

bool IsK9TFamily(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindK9T; }
bool IsOrviaFamily(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindOrvia; }
bool IsTamraFamily(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindTamra; }
bool IsSecondLayoutFamily(int32_t v) { return IsOrviaFamily(v) || IsTamraFamily(v); }

const Family kK9T{2, IsK9TFamily}, kOrvia{3, IsOrviaFamily}, kTamra{6, IsTamraFamily};

uint32_t RefusePort(const SDMDevice *device, bool (*serves)(int32_t), bool suffix, uint32_t notFound) {
  if (!device) {
    Report(false, "Adapter not found!");
    return notFound;
  }
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    Report(false, Message("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0],
                          w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    return 286;
  }
  if (!serves(CoreGetVCXType(device))) {
    Report(false, Message("Option is not supported with current HBA %u (%s)!", device->Instance,
                          ModelText(device, suffix).c_str()));
    return 121;
  }
  return 0;
}

uint32_t SizeDataFile(const char *path) {
  long size = 0;
  int st = getFileSize(path, &size);
  if (st == 0 && size <= 0) st = 13;
  return st == 0 ? 0 : st == 1 ? 1 : 13;
}

std::string SizeFailureText(uint32_t status, const char *path) {
  return status == 1 ? Message("Unable to open file '%s' for reading!", path ? path : "")
                     : Message("Selected file (%s) appears to be corrupted!", path ? path : "");
}

uint32_t ReadWholeRegion(SDMDevice *device, uint32_t region, uint32_t minSize, uint8_t **out, uint32_t *size) {
  *out = nullptr;
  *size = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  if (st) return st;
  if (*size < minSize) {
    PADMLogMessage(CORE_MSG_DEBUG, "region 0x%x holds %u bytes, below the %u the area needs", region, *size, minSize);
    return 36;
  }
  uint8_t *buf = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!buf) return 115;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, buf, *size, region, &got);
  if (st) {
    CoreFree(buf);
    return st;
  }
  *out = buf;
  return 0;
}

uint32_t PortFamilyCommand(const char *name, SDMDevice *device, uint32_t code, const Family &family, uint32_t refusal,
                           const std::function<uint32_t()> &operation) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter...", name);
  uint32_t st = refusal;
  if (!device)
    pafxPrint("Adapter not found!");
  else if (!isVirtualPortHBA(device) && code == family.code && family.serves(CoreGetVCXType(device)))
    st = operation();
  PADMLogMessage(CORE_MSG_DEBUG, "%s: returns %d..", name, static_cast<int>(st));
  return st;
}

uint32_t RequireDevices() {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && list->head) return 0;
  pafxPrint("No compatible HBA(s) found in current system !");
  return 8;
}

uint32_t CheckDataFile(const char *path) {
  uint32_t st = SizeDataFile(path);
  if (st) pafxPrint(SizeFailureText(st, path).c_str());
  return st;
}

uint32_t AllAdaptersCommand(const char *name, const char *path, uint32_t code, uint32_t ssdidFilter,
                            const Family &family, const std::function<uint32_t(SDMDevice *)> &port, uint32_t failed,
                            uint32_t noCall, const std::function<bool(uint32_t)> &isFailure) {
  uint32_t st = RequireDevices();
  if (st) return st;
  if (path) {
    st = CheckDataFile(path);
    if (st) return st;
  }
  uint32_t result = noCall, failures = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || code != family.code || !family.serves(CoreGetVCXType(d))) continue;
    if (ssdidFilter != 0xFFFF && hbacore::SubSystemOf(d) != ssdidFilter) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Skipping HBA 0x%4X 0x%4X", name, hbacore::SubVendorOf(d), ssdidFilter);
      continue;
    }
    const int32_t flash = CheckAdapterFlashUpdateStatus(d, 0);
    if (flash != 1 && flash != 3) continue;
    result = port(d);
    if (isFailure ? isFailure(result) : result != 0) ++failures;
  }
  if (failures) result = failed;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: returns %d", name, static_cast<int>(result));
  return result;
}

}  // namespace cnamfg
