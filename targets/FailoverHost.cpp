// The failover side of the host information and the driver's failover
// statistics switch (its system parameters).
#include "targets/FailoverHost.h"

#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/Failover.h"

namespace {

// The failover capability and versions of GetHostInformation.
void FillFailoverVersions(HostInformation *record, const SDMDevice *first) {
  if (first) {
    FVXFoGetFoCapability(first->DeviceHandle, &record->FailoverCapability);
    FVXFoGetApiVersion(record->FailoverApiVersion, sizeof record->FailoverApiVersion);
    uint8_t reply[128] = {0};
    FVXFoGetFoDriverVersion(first->DeviceHandle, reply);
    memcpy(record->FailoverDriverVersion, reply + 4, sizeof record->FailoverDriverVersion);
  } else {
    char api[254] = {0};
    FVXFoGetApiVersion(api, sizeof api);
    memcpy(record->FailoverApiVersion, api, sizeof record->FailoverApiVersion);
  }
}

const bool kFailoverVersionsHooked = (CoreSetFailoverVersionsQuery(FillFailoverVersions), true);

}  // namespace

extern "C" {

int CoreFOSetParameters(int stop) {
  const SDMDevice *first = GetDeviceList()->head;
  if (!first || !(first->DeviceFlags & (kSdmDevTargetFailover | kSdmDevLunFailover))) return -1;
  uint8_t parameters[64] = {0};
  uint32_t rc = FVXFoGetSysParams(first->DeviceHandle, parameters, 0);
  if (rc != 0) {
    CoreLogMessage(CORE_MSG_INFO, "FVXFoGetSysParams: Unable to query system paramters (0x%x) (%s)", rc,
                   SDGetErrorString(rc));
    return -1;
  }
  const uint32_t wanted = stop == 1 ? 0 : 2;
  uint32_t current;
  memcpy(&current, parameters + 8, sizeof current);
  if (current == wanted) return 0;
  memcpy(parameters + 8, &wanted, sizeof wanted);
  rc = FVXFoSetSysParams(first->DeviceHandle, parameters, 0);
  if (rc != 0) {
    CoreLogMessage(CORE_MSG_ERROR, "FVXFoSetSysParams: Unable to update system paramters (0x%x) (%s)", rc,
                   SDGetErrorString(rc));
    return -1;
  }
  return 0;
}

int CoreFOStartStatistics(void) { return CoreFOSetParameters(0); }
int CoreFOStopStatistics(void) { return CoreFOSetParameters(1); }

}  // extern "C"
