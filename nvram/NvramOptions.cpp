// The D-Port and congestion management switches of a port's NVRAM, the EDC
// settings of the adapter's global NVRAM region and the NVRAM minimum link
// speed.
#include "nvram/NvramOptions.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "flash/FlashRegion.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramMessages.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

std::string MaintenanceText(const SDMDevice *d) {
  return FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                    static_cast<int>(d->Instance), nvrammsg::Model(d).c_str());
}

// Reads the port's current NVRAM, sets one variable and commits the image,
// all under the adapter's change lock. 0 done; 81 the read failed (nothing
// written); 82 the commit failed, or another process changes the adapter
// (nothing written). The port's message is left in text.
int32_t CommitVariable(SDMDevice *d, uint32_t id, uint32_t value, std::string &text) {
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    text = hbacore::AdapterChangeLock::RefusalText();
    return NVRAM_OPT_WRITE_FAILED;
  }
  // Never from the image read at discovery, nor from one that was not read
  // whole.
  if (!hbacore::ReadNvramForChange(d, true)) {
    text = FormatText("Unable to read NVRAM of HBA %u (%s)!", d->Instance, nvrammsg::Model(d).c_str());
    return NVRAM_OPT_READ_FAILED;
  }
  uint8_t image[SD_NVRAM_SIZE];
  memcpy(image, d->DeviceCurrentNVRAM, sizeof image);
  nvramvar::Set(d, image, id, value);
  int32_t st = updateNVRam(d, image, SD_NVRAM_SIZE, 1, 1);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CommitVariable: updateNVRam returned %d", static_cast<int>(st));
    text = FormatText("Failed to update HBA parameters of selected HBA %u!", d->Instance);
    return NVRAM_OPT_WRITE_FAILED;
  }
  text = nvrammsg::Complete(d);
  return 0;
}


// Commits the variable on every port of the device list that belongs to
// the adapter of `device` (virtual ports skipped when skipVirtual). A read
// failure stops the walk with 81; a commit failure is remembered (82) and
// the walk goes on. needsReboot tells whether any port's change waits for a
// reboot.
int32_t CommitOnAdapter(SDMDevice *device, uint32_t id, uint32_t value, bool skipVirtual, bool &needsReboot,
                        std::string &last) {
  int32_t failure = 0;
  needsReboot = false;
  for (SDMDevice *p : hbacore::PortsOfAdapter(device)) {
    if (skipVirtual && isVirtualPortHBA(p)) continue;
    int32_t st = CommitVariable(p, id, value, last);
    nvrammsg::Line(last);
    if (st == NVRAM_OPT_READ_FAILED) return st;
    if (st != 0) failure = st;
    else if (!IsNoRebootRequired()) needsReboot = true;
  }
  return failure;
}

}  // namespace

namespace hbacore {

std::vector<SDMDevice *> PortsOfAdapter(SDMDevice *device) {
  auto serialOf = [](SDMDevice *d) {
    char serial[64] = {0};
    GetAdapterSerialNo(d, serial);
    return std::string(serial);
  };
  std::vector<SDMDevice *> out;
  const std::string serial = serialOf(device);
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *p = list ? list->head : nullptr; p; p = p->next)
    if (strcasecmp(serialOf(p).c_str(), serial.c_str()) == 0) out.push_back(p);
  return out;
}

int32_t DPortSupportRefusal(SDMDevice *device) {
  const std::string model = nvrammsg::Model(device);
  const bool firmwareOk = isFirmwareWithDPortSupport(nvrammsg::Firmware(device).c_str()) != 0;
  if (firmwareOk && !CoreDeviceFamilyHas(device, kTraitDPort)) {
    nvrammsg::Result(NVRAM_OPT_NOT_SUPPORTED,
                     FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return NVRAM_OPT_NOT_SUPPORTED;
  }
  if (!firmwareOk) {
    nvrammsg::Result(NVRAM_OPT_OLD_FIRMWARE,
                     FormatText("Unsupported firmware on HBA %u (%s)", device->Instance, model.c_str()));
    return NVRAM_OPT_OLD_FIRMWARE;
  }
  return 0;
}

}  // namespace hbacore

extern "C" {

int32_t isValidGlobalNVRAMSignature(const uint8_t *region, uint32_t size) {
  if (!region) return NVRAM_OPT_NO_BUFFER;
  if (size >= 4 && sdm::Get32(region, 0) == GLOBAL_NVRAM_SIGNATURE) return 1;
  PADMLogMessage(CORE_MSG_DEBUG, "isValidGlobalNVRAMSignature: Invalid signature!");
  return 0;
}

int32_t GetAdapterEDCSettings(SDMDevice *device, AdapterEDCSettings *settings) {
  if (!device) return NVRAM_OPT_NO_DEVICE;
  if (isVirtualPortHBA(device)) return NVRAM_OPT_VIRTUAL_PORT;
  if (!settings) return NVRAM_OPT_NO_BUFFER;
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, GLOBAL_NVRAM_REGION, &size);
  if (st != 0) return static_cast<int32_t>(st);
  std::vector<uint8_t> region;
  try {
    region.assign(size, 0);
  } catch (...) {
    return NVRAM_OPT_NO_MEMORY;
  }
  st = getHBAOptionROMInfos(device, region.data(), size, GLOBAL_NVRAM_REGION);
  if (st != 0) return static_cast<int32_t>(st);
  // The status byte lies past the signature: a region too short for it
  // cannot be valid.
  if (size < 9 || isValidGlobalNVRAMSignature(region.data(), size) != 1) return NVRAM_OPT_BAD_GLOBAL_SIGNATURE;
  const uint8_t status = region[8];
  settings->FlashEDC1 = status & 0x01 ? 1 : 0;
  settings->FlashEDC2 = status & 0x02 ? 1 : 0;
  settings->RunningEDC1 = status & 0x10 ? 1 : 0;
  settings->RunningEDC2 = status & 0x20 ? 1 : 0;
  return 0;
}

int32_t EdcStatusSummary(uint16_t flash, uint16_t running, const char **text) {
  const char *t = "Invalid configuration. Please run the appropriate EDC update package!";
  int32_t st = 446;
  if (flash != 0 && running == 0) {
    t = "Configured EDC setting doesn't match the Running EDC setting. A reboot may be needed!";
    st = 445;
  } else if (flash == 0 && running == 0) {
    t = "Undefined state. Please run the appropriate EDC update package!";
  } else if (flash == 0 && running == 0x0001) {
    t = "Zendar or Cisco IO Module is running.";
    st = 0;
  } else if (flash == 0 && running == 0x0100) {
    t = "Brocade IO Module is running.";
    st = 0;
  } else if (flash == 0 && running == 0x0101) {
    t = "Invalid status";
    st = 444;
  }
  if (text) *text = t;
  return st;
}

int32_t ConfigureAdapterDPortSettings(SDMDevice *device, uint8_t value, uint8_t allPorts) {
  // A port that does not exist is not a done change.
  if (!device) return NVRAM_OPT_NO_DEVICE;
  const std::string model = nvrammsg::Model(device);
  if (isMezzHBA(device)) {
    nvrammsg::Result(NVRAM_OPT_MEZZANINE, FormatText("Port Diagnostics test is unsupported with current HBA %u (%s)",
                                                     device->Instance, model.c_str()));
    return NVRAM_OPT_MEZZANINE;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    nvrammsg::Result(NVRAM_OPT_MAINTENANCE, MaintenanceText(device));
    return NVRAM_OPT_MAINTENANCE;
  }
  if (const int32_t refusal = hbacore::DPortSupportRefusal(device)) return refusal;
  if (value > 1) {
    nvrammsg::Result(NVRAM_OPT_INVALID_VALUE, FormatText("Unable to update D_port config setting (%d) of HBA %u (%s)!",
                                                         value, device->Instance, model.c_str()));
    return NVRAM_OPT_INVALID_VALUE;
  }
  std::string text;
  if (!allPorts) {
    int32_t st = CommitVariable(device, NVRAMVarEnableDPort, value, text);
    nvrammsg::Result(st, text);
    return st;
  }
  bool reboot = false;
  int32_t st = CommitOnAdapter(device, NVRAMVarEnableDPort, value, false, reboot, text);
  SetNoRebootRequired(reboot ? 0 : 1);
  if (bXmlOutPut) nvrammsg::Result(st, st ? text : std::string());
  return st;
}

int32_t ConfigureAdapterSANCongMgmtOption(SDMDevice *device, uint8_t value, uint8_t allPorts) {
  if (!device) return NVRAM_OPT_NO_DEVICE;
  const std::string model = nvrammsg::Model(device);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    nvrammsg::Result(NVRAM_OPT_MAINTENANCE, MaintenanceText(device));
    return NVRAM_OPT_MAINTENANCE;
  }
  if (!CoreDeviceFamilyHas(device, kTraitHscm)) {
    nvrammsg::Result(NVRAM_OPT_NOT_SUPPORTED,
                     FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return NVRAM_OPT_NOT_SUPPORTED;
  }
  if (value > 1) {
    nvrammsg::Result(NVRAM_OPT_INVALID_VALUE, FormatText("Unable to modify NVRAM settings of HBA %u (%s). Invalid setting (%d)",
                                                         device->Instance, model.c_str(), value));
    return NVRAM_OPT_INVALID_VALUE;
  }
  const uint32_t stored = value == 1 ? 0 : 1;
  std::string text;
  int32_t st = 0;
  if (!allPorts) {
    st = CommitVariable(device, NVRAMVarDisableScm, stored, text);
    nvrammsg::Result(st, text);
    if (st == 0 && !IsNoRebootRequired()) return NVRAM_OPT_REBOOT;
    return st;
  }
  bool reboot = false;
  st = CommitOnAdapter(device, NVRAMVarDisableScm, stored, true, reboot, text);
  SetNoRebootRequired(reboot ? 0 : 1);
  if (bXmlOutPut) nvrammsg::Result(st, st ? "Unable to update config of all ports!" : "");
  if (st == 0 && reboot) return NVRAM_OPT_REBOOT;
  return st;
}

int32_t GetAdapterNvramMinLinkSpeed(SDMDevice *device, uint8_t *speed) {
  if (!device) return -1;
  if (speed) *speed = CoreDeviceFamilyHas(device, kTraitNvramMinLinkSpeed) ? device->DeviceCurrentNVRAM[56] : 0;
  return 0;
}

int32_t IsFixedDataRate(SDMDevice *device) {
  uint8_t speed = 0;
  if (GetAdapterNvramMinLinkSpeed(device, &speed) != 0) return 0;
  return speed != 0 ? 1 : 0;
}

}  // extern "C"
