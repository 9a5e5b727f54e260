// The manufacturing commands' walk over every port of the host.
#include "flashcfg/ManufacturingPorts.h"

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/MfgCommandSupport.h"
#include "zduapi/src/common/src/utils.h"

namespace fwtable {

uint32_t CheckManufacturingFile(const char *path) {
  const int status = path ? getFileSize(path, nullptr) : 1;
  if (status == 1) {
    pafxPrint(hbacore::FormatText("Unable to open file '%s' for reading!\n", path ? path : "").c_str());
    return 1;
  }
  if (status == 13) {
    pafxPrint(hbacore::FormatText("Selected file (%s) appears to be corrupted!\n", path).c_str());
    return 13;
  }
  return 0;
}

uint32_t UpdateManufacturingPorts(const char *caller, const char *path, uint32_t areaKind, int ssdidFilter,
                                  ManufacturingPortTest eligible, ManufacturingPortUpdate update,
                                  uint32_t failedStatus) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !\n");
    return 8;
  }
  if (const uint32_t status = CheckManufacturingFile(path)) return status;
  hbacore::mfg::PortOutcomes outcomes;
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port) || !eligible(port, areaKind)) continue;
    if (ssdidFilter != 0xFFFF && hbacore::SubSystemOf(port) != static_cast<uint16_t>(ssdidFilter)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: HBA %u subsystem device id 0x%04X passed over", caller, port->Instance,
                     hbacore::SubSystemOf(port));
      continue;
    }
    const int32_t flashStatus = CheckAdapterFlashUpdateStatus(port, 0);
    if (flashStatus != 1 && flashStatus != 3) continue;
    outcomes.Add(update(port, path, areaKind));
  }
  return outcomes.Result(failedStatus);
}

}  // namespace fwtable
