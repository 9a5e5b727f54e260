// The engine's NVRAM changes of one port or of every port.
#include "nvram/AdapterNvramSet.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/CoreStrings.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserNvramConfig.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::FormatText;

constexpr int32_t kUserRows = 39;

std::string NotSupportedText(const SDMDevice *d) {
  return FormatText("HBA Parameters update is not supported with selected HBA %u!", d->Instance);
}
std::string ReadFailedText(const SDMDevice *d) {
  return FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", d->Instance, nvrammsg::Model(d).c_str());
}

// Read, edit, update and read back of one port. 0 with the completion
// text (also when the stored change cannot be read back); 81 (the read
// before the edit) or 82 with the failure text; the edit's refusal (60 or
// 65) without one.
int32_t ApplyUserParams(SDMDevice *d, uint32_t selector, std::string &text) {
  text.clear();
  // One change of the adapter from the read of the record to its commit.
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    text = hbacore::AdapterChangeLock::RefusalText();
    return HBA_PARAM_WRITE_FAILED;
  }
  HBAParamsInfo record;
  memset(&record, 0, sizeof record);
  if (GetHBAParamsInfo(d, &record, nullptr, selector) != 0) {
    text = ReadFailedText(d);
    return HBA_PARAM_READBACK_FAILED;
  }
  const int32_t st = UpdateUserNVRAMConfig(d, &record, kUserRows);
  if (st != 0) return st;
  if (UpdateHBAParameters(d, &record) != 0) {
    text = FormatText("Unable to update HBA Parameters of this HBA %u!", d->Instance);
    return HBA_PARAM_WRITE_FAILED;
  }
  // The change is stored: a read of it that fails is logged, and the answer
  // is the stored change's.
  hbacore::RefreshAfterStoredChange(d, "SetAdapterNVRAM");
  text = nvrammsg::Complete(d);
  return 0;
}

}  // namespace

extern "C" {

int32_t LoadNVRAMDefaultToSpecificHBA(SDMDevice *device, char *pathBuffer, uint32_t pathBufferSize) {
  if (!device) return HBA_PARAM_NO_DEVICE;
  const uint32_t ssdid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
  const uint32_t ssvid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
  if (!isAdapterSupported(device, nullptr)) return 7;
  if (!pathBuffer || pathBufferSize == 0) return 1;
  const uint32_t size = HbaNvramSize(device);
  const int32_t usedDefault = FindNVRAMDir(device, pathBuffer, pathBufferSize, ssdid, ssvid);
  pathBuffer[pathBufferSize - 1] = 0;
  long fileSize = 0;
  const int st = getFileSize(pathBuffer, &fileSize);
  if (st != 0) return st;
  std::vector<uint8_t> image;
  try {
    image.assign(size, 0);
  } catch (const std::bad_alloc &) {
    return 115;
  }
  const int32_t compiled = updateNvramBuffer(device, pathBuffer, nvrammsg::Serial(device).c_str(), image.data(), size,
                                             0, usedDefault == 1 ? 1 : 0);
  if (compiled != 0) return compiled;
  nvrammsg::Line(FormatText("Restoring default nvram settings of HBA %u - %s. Please wait...", device->Instance,
                            nvrammsg::Model(device).c_str()));
  return updateNVRam(device, image.data(), size, 1, 1);
}

int32_t SetAdapterNVRAM(SDMDevice *device, uint32_t nvramSelector) {
  if (!device) {
    nvrammsg::Result(HBA_PARAM_NO_DEVICE, "Please specify the HBA instance or WWPN number!");
    return HBA_PARAM_NO_DEVICE;
  }
  if (!isAdapterSupported(device, nullptr)) {
    nvrammsg::Result(7, NotSupportedText(device));
    return 7;
  }
  // A port whose mode cannot be read on a driver that has the mode takes no
  // change either.
  uint32_t inMode = 0;
  if (CoreCheckAdapterPortMaintenanceModeForWrite(device, &inMode) != 0 || inMode != 0) {
    nvrammsg::Result(HBA_PARAM_MAINTENANCE_MODE,
                     FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                static_cast<int>(device->Instance), nvrammsg::Model(device).c_str()));
    return HBA_PARAM_MAINTENANCE_MODE;
  }
  std::string text;
  const int32_t st = ApplyUserParams(device, nvramSelector, text);
  if (!text.empty()) nvrammsg::Result(st, text);
  return st;
}

int32_t SetAllAdapterNVRAM(uint32_t nvramSelector) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    nvrammsg::Result(HBA_PARAM_NO_DEVICE, "No compatible HBA(s) found in current system !");
    return HBA_PARAM_NO_DEVICE;
  }
  int32_t result = 0;
  int attempted = 0, written = 0;
  bool reboot = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (!isAdapterSupported(d, nullptr)) {
      nvrammsg::Line(NotSupportedText(d));
      result = 7;
      continue;
    }
    ++attempted;
    std::string text;
    const int32_t st = ApplyUserParams(d, nvramSelector, text);
    if (st == HBA_PARAM_READBACK_FAILED || st == HBA_PARAM_WRITE_FAILED) result = st;
    if (st == 0) {
      ++written;
      if (!IsNoRebootRequired()) reboot = true;
    }
    if (!text.empty()) nvrammsg::Line(text);
  }
  if (reboot) SetNoRebootRequired(0);
  if (bXmlOutPut) {
    if (result != 0)
      XML_EmitStatusMessage(1, FormatText("Unable to update all HBA ports (%d out of %d)!", written, attempted).c_str(),
                            0, 1, 1);
    else
      XML_EmitStatusMessage(0, nullptr, reboot ? 1 : 0, 1, 1);
  }
  return result;
}

}  // extern "C"
