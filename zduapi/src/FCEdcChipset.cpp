// The EDC chip's versions and status over the port's two-wire interface.
#include "zduapi/src/FCEdcChipset.h"

#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr uint32_t kTextSize = 64;
constexpr uint32_t kStatusSize = 68;
constexpr uint32_t kVersionOption = 0xC000;
constexpr uint32_t kStatusOption = 0x8000;
constexpr uint32_t kVersionBOffset = 0x37;
constexpr uint32_t kVersionAOffset = 0x01;
constexpr uint32_t kWaitMs = 100;

// The refusals both queries share: 0 with the live record, else the code.
ZDUAPI_STATUS EdcPort(const char *name, const ZDUAPISDMDevice *port, SDMDevice **out) {
  SDMDevice *d = GetMyDeviceList() ? GetSDMDevice(port) : nullptr;
  if (!d) return 8;
  if (!isVitesseEDCUpdateSupported(d)) return 434;
  if (isVirtualPortHBA(d)) return 286;
  if (CoreIsAdapterPortInMaintenanceMode(d) == 1) {
    ZDU_LOG_DEBUG("%s() disabled as driver in maintenance mode", name);
    return 150;
  }
  *out = d;
  return 0;
}

uint32_t ReadChip(SDMDevice *d, uint16_t address, uint8_t *buffer, uint32_t length, uint32_t offset,
                  uint32_t option) {
  uint16_t aux = 0;
  return SDReadSFPData(d->DeviceHandle, 0, address, buffer, length, offset, option, &aux);
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetEDCChipsetVersion(ZDUAPISDMDevice *port, uint16_t address, char **versionA, uint32_t *sizeA,
                                      char **versionB, uint32_t *sizeB) {
  static const char kName[] = "FC_GetEDCChipsetVersion";
  SDMDevice *d = nullptr;
  if (!versionA || !sizeA || !versionB || !sizeB) return 8;
  ZDUAPI_STATUS st = EdcPort(kName, port, &d);
  if (st != 0) return st;
  *versionA = static_cast<char *>(CoreZMalloc(kTextSize));
  *versionB = static_cast<char *>(CoreZMalloc(kTextSize));
  if (!*versionA || !*versionB) return 115;
  *sizeA = *sizeB = kTextSize;
  const struct {
    uint32_t offset;
    char *text;
  } reads[] = {{kVersionBOffset, *versionB}, {kVersionAOffset, *versionA}};
  for (const auto &r : reads) {
    uint8_t b[2] = {};
    const uint32_t status = ReadChip(d, address, b, 2, r.offset, kVersionOption);
    snprintf(r.text, kTextSize, "%02x.%02x", b[0], b[1]);
    if (status != 0) {
      ZDU_LOG_DEBUG("HBA instance %d: Failed to read Vitesse edc firmware version: error 0x%x",
                    static_cast<int>(d->Instance), status);
      return 439;
    }
  }
  ZDU_LOG_DEBUG("HBA instance %d:Read edc firmware version completed successfully.", static_cast<int>(d->Instance));
  return 0;
}

ZDUAPI_STATUS FC_GetAdapterEDCChipsetStatus(ZDUAPISDMDevice *port, uint16_t address, uint8_t **status,
                                            uint32_t *size) {
  static const char kName[] = "FC_GetAdapterEDCChipsetStatus";
  SDMDevice *d = nullptr;
  if (!status || !size) return 8;
  ZDUAPI_STATUS st = EdcPort(kName, port, &d);
  if (st != 0) return st;
  *status = static_cast<uint8_t *>(CoreZMalloc(kStatusSize));
  if (!*status) return 115;
  *size = kStatusSize;
  uint8_t *b = *status;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint32_t rc = ReadChip(d, address, b, 3, 0, kStatusOption);
    if (rc != 0) {
      ZDU_LOG_DEBUG("HBA instance %d: Failed to read Vitesse edc firmware status: error 0x%x",
                    static_cast<int>(d->Instance), rc);
      return 440;
    }
    if (b[0] == 0) {
      ZDU_LOG_DEBUG("Status => %x (%x %x)", b[0], b[1], b[2]);
      return 0;
    }
    OSSMSleep(kWaitMs);
  }
  ZDU_LOG_DEBUG("Status error count is nonzero  %x (%x %x)!", b[0], b[1], b[2]);
  return 435;
}

}  // extern "C"
