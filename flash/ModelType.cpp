#include "flash/ModelType.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "zduapi/src/common/src/utils.h"

namespace {

bool ia64Host() { return isHostSystemType("IA64") || isHostSystemType("ia64"); }

// The two boards whose BIOS update is disabled.
bool biosUpdateDisabledBoard(const SDMDevice *device) {
  const uint16_t ssvid = sdm::Get16(device->DeviceChipProperty, 4);
  const uint16_t ssid = sdm::Get16(device->DeviceChipProperty, 6);
  if ((ssvid == 0x1D7A && ssid == 0x131) || (ssvid == 0x103C && ssid == 0x12BA)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Disable BIOS update on VJ K2916B/VJ K1347 (0x%04x/0x%04x)", ssvid, ssid);
    return true;
  }
  return false;
}

bool inboxDriver(const SDMDevice *device) {
  char version[64];
  memset(version, 0, sizeof version);
  char raw[33];
  memcpy(raw, device->DeviceNodeProperty + 152, 32);  // the node property's driver version
  raw[32] = '\0';
  CleanStr(raw, version);
  return isVMwareSpecificInboxDriver(version) == 1;
}

}  // namespace

extern "C" {

uint32_t doVCXCheckForOptionROM(SDMDevice *device) {
  if (!device || isAdapterSupported(device, nullptr) == 0) return HBA_MODEL_NOT_SUPPORTED;
  switch (CoreDeviceFamily(device)->updateFlow) {
    case kUpdateFlowBios2300:
      if (ia64Host()) return HBA_MODEL_NOT_ON_THIS_HOST;
      return biosUpdateDisabledBoard(device) ? HBA_MODEL_NOT_ON_THIS_HOST : HBA_MODEL_BIOS_2300;
    case kUpdateFlowBios6300: return ia64Host() ? HBA_MODEL_NOT_ON_THIS_HOST : HBA_MODEL_BIOS_6300;
    case kUpdateFlowBios2200: return HBA_MODEL_BIOS_2200;
    case kUpdateFlowRegion2322: return HBA_MODEL_REGION_UPDATE_2322;
    case kUpdateFlowRegion: return HBA_MODEL_REGION_UPDATE;
    case kUpdateFlowRegionUnlessInbox: return inboxDriver(device) ? HBA_MODEL_INBOX_DRIVER : HBA_MODEL_REGION_UPDATE;
    case kUpdateFlowNone: return HBA_MODEL_NOT_SUPPORTED;
    case kUpdateFlowConvergedEarliest: return HBA_MODEL_CONVERGED_EARLIEST;
    case kUpdateFlowConvergedFirst: return HBA_MODEL_CONVERGED_FIRST;
    case kUpdateFlowConvergedSecond: return HBA_MODEL_CONVERGED_SECOND;
    case kUpdateFlowConvergedThird: return HBA_MODEL_CONVERGED_THIRD;
    case kUpdateFlowDualBankFirst: return HBA_MODEL_DUAL_BANK_FIRST;
    case kUpdateFlowDualBankSecond: return HBA_MODEL_DUAL_BANK_SECOND;
    default: return HBA_MODEL_UNKNOWN;  // a family without a flow of its own
  }
}

uint32_t disableOptionROMCmdOnHBA(SDMDevice *device) {
  uint32_t status = 19;
  if (device && isAdapterSupported(device, nullptr) != 0)
    status = static_cast<uint32_t>(CheckAdapterFlashUpdateStatus(device, 1));
  PADMLogMessage(CORE_MSG_DEBUG, "disableOptionROMCmdOnHBA: exit with status %d (HBA %d)", static_cast<int>(status),
                 device ? static_cast<int>(device->Instance) : -1);
  return status;
}

}  // extern "C"
