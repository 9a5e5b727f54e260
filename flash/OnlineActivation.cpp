#include "flash/OnlineActivation.h"

#include <cstdio>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PortIdentity.h"
#include "flash/ComponentValidators.h"
#include "flash/MultibootVersion.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kActivationTries = 30;
constexpr uint32_t kActivationWait = 20;
constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kPrimaryImageStatus = 0x95;
constexpr int kSessionEndTries = 3;
constexpr uint32_t kSessionEndWait = 1;

}  // namespace

namespace hbacore {

uint32_t EndFlashUpdateSession(uint32_t handle, uint32_t token) {
  uint32_t st = 0;
  for (int attempt = 1; attempt <= kSessionEndTries; ++attempt) {
    st = SDEndFlashUpdate(handle, 0, token);
    if (st == SD_STATUS_OK) return st;
    PADMLogMessage(CORE_MSG_DEBUG, "EndFlashUpdateSession: attempt %d answered 0x%x (%s)", attempt, st,
                   SDGetErrorString(st));
    if (attempt < kSessionEndTries) OSSSleep(kSessionEndWait);
  }
  return st;
}

}  // namespace hbacore

extern "C" {

uint32_t AppActivateOnlineFlashUpdate(SDMDevice *device) {
  uint32_t st = 0;
  for (int attempt = 1; attempt <= kActivationTries; ++attempt) {
    st = SDOnlineActivateFlashUpdate(device->DeviceHandle, 0);
    if (st == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "AppActivateOnlineFlashUpdate: activated");
      return 0;
    }
    if (st == kResetDisabled) {
      PADMLogMessage(CORE_MSG_DEBUG, "AppActivateOnlineFlashUpdate: activation needs a reboot");
      return st;
    }
    if (st != SD_STATUS_DEVICE_BUSY && st != SD_STATUS_CHIP_RESET) {
      PADMLogMessage(CORE_MSG_DEBUG, "AppActivateOnlineFlashUpdate: failed 0x%x (%s)", st, SDGetErrorString(st));
      return st;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "AppActivateOnlineFlashUpdate: attempt %d answered 0x%x, waiting", attempt, st);
    OSSSleep(kActivationWait);
  }
  return st;
}

uint16_t GetFirmwareAttribute(const uint8_t *image, uint32_t deviceSupport, uint64_t *attribute,
                              uint32_t imageLength) {
  RiscFirmwareHeader header;
  memset(&header, 0, sizeof header);
  if (!image || !GetFirmwareHeader(&header, image, imageLength)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFirmwareAttribute: no firmware header");
    return 520;
  }
  for (uint32_t w = 0; w <= 8; ++w)
    PADMLogMessage(CORE_MSG_DEBUG, "GetFirmwareAttribute: word %u = 0x%x", w, GetRiscHeaderWord(&header, 4 * w));
  if (GetRiscHeaderWord(&header, 32) == deviceSupport) {
    const uint64_t value =
        (static_cast<uint64_t>(GetRiscHeaderWord(&header, 36)) << 32) | GetRiscHeaderWord(&header, 28);
    if (attribute) *attribute = value;
    PADMLogMessage(CORE_MSG_DEBUG, "GetFirmwareAttribute: attribute 0x%llx", static_cast<unsigned long long>(value));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetFirmwareAttribute: post amble 0x%x", GetRiscHeaderWord(&header, 116));
  return 0;
}

int ReadFirmwareHeaderFile(const char *path, uint32_t deviceSupport) {
  if (!path) return 0;
  long size = 0;
  int st = getFileSize(path, &size);
  if (size <= 0) return st;
  FILE *file = CoreOpenRegularStream(path, "rb", 0);
  if (!file) return 1;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(static_cast<size_t>(size)));
  if (!buffer) {
    fclose(file);
    return st;
  }
  const size_t got = fread(buffer, 1, static_cast<size_t>(size), file);
  uint64_t attribute = 0;
  st = GetFirmwareAttribute(buffer, deviceSupport, &attribute, static_cast<uint32_t>(got));
  PADMLogMessage(CORE_MSG_DEBUG, "ReadFirmwareHeaderFile: attribute 0x%llx",
                 static_cast<unsigned long long>(attribute));
  CoreFree(buffer);
  fclose(file);
  return st;
}

int isSecuredFlashUpdateSupported(SDMDevice *device) {
  if (!device || !CoreDeviceFamilyHas(device, kTraitSecuredUpdate)) return 0;
  uint8_t *layout = nullptr;
  uint32_t size = 0;
  int found = 0;
  if (GetOptionRomRegionLayout(device, &layout, kPrimaryImageStatus, &size) == 0 && layout) {
    uint32_t count = 0;
    memcpy(&count, layout + 4, sizeof count);
    for (uint32_t i = 0; i < count && !found; ++i) {
      uint32_t code = 0;
      memcpy(&code, layout + 8 + 8 * i, sizeof code);
      found = code == kPrimaryImageStatus;
    }
  }
  if (layout) CoreFree(layout);
  return found;
}

SDMDevice *GetAdapterMgmtPort(SDMDevice *device) {
  if (!device) return nullptr;
  const uint32_t index = GetPortIndex(device);
  if (index == 1 || index == 3) return device;
  char serial[32] = {0}, other[32] = {0};
  GetAdapterSerialNo(device, serial);
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    const uint32_t i = GetPortIndex(d);
    if (i != 1 && i != 3) continue;
    memset(other, 0, sizeof other);
    GetAdapterSerialNo(d, other);
    if (strcmp(serial, other) == 0) return d;
  }
  return nullptr;
}

}  // extern "C"
