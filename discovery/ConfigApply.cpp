// Configuration changes that end in a new discovery.
#include "discovery/ConfigApply.h"

#include <cstring>

#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/ZdCalls.h"
#include "targets/ConfigWriteBack.h"

extern "C" {

int ApplyDeviceConfiguration(void) {
  int rc = -1;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    CheckAndAddNewTargets(d);
    rc = SaveDeviceConfiguration(d);
    if (rc != 0) break;
    rc = UpdateDeviceConfiguration(d, 0);
    if (rc != 0) break;
  }
  CoreReinitializeDevices(1);
  return rc;
}

int CoreTargetDeviceReplacement(SDMDevice *d, const uint8_t *oldNodeWWN, const uint8_t *oldPortWWN,
                                const uint8_t *oldPortId, const uint8_t *newNodeWWN, const uint8_t *newPortWWN,
                                const uint8_t *newPortId) {
  if (!d) return -1;
  SDMTarget *oldT = FindTargetByWWNNAndWWPNOrPortIdInTargetList(d, oldNodeWWN, oldPortWWN, oldPortId);
  if (!oldT) {
    CoreLogMessage(CORE_MSG_WARNING, "CoreTargetDeviceReplacement: Unable to find old device");
    return -1;
  }
  SDMTarget *newT = FindTargetByWWNNAndWWPNOrPortIdInTargetList(d, newNodeWWN, newPortWWN, newPortId);
  if (!newT) {
    CoreLogMessage(CORE_MSG_WARNING, "CoreTargetDeviceReplacement: Unable to find new device");
    return -1;
  }
  uint8_t records[2][292];
  const SDMTarget *ts[2] = {oldT, newT};
  for (int k = 0; k < 2; ++k) {
    uint8_t *r = records[k];
    const SDMTarget *t = ts[k];
    memset(r, 0, sizeof records[k]);
    memcpy(r, sdm::NodeWwn(t), 8);
    memcpy(r + 8, sdm::PortWwn(t), 8);
    memcpy(r + 16, sdm::TgtPortId(t), 3);
    r[19] = t->TargetMultipathControl;
    memcpy(r + 20, t->DiscTargetProperty + 20, 2);  // bus number
    memcpy(r + 22, t->DiscTargetProperty + 22, 2);  // target id
    memcpy(r + 156, &t->TargetFlags, 4);
    uint32_t loop = static_cast<uint32_t>(t->TargetLoopID) | (static_cast<uint32_t>(t->TargetPortDatabaseInfo) << 16);
    memcpy(r + 160, &loop, 4);
  }
  uint32_t rc = ZdCall(SDSwapTargetDevice, d->DeviceHandle, static_cast<const uint8_t *>(records[0]),
                       static_cast<const uint8_t *>(records[1]));
  if (rc != 0) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreTargetDeviceReplacement: Failed to perform device replacement (0x%x) (%s)", rc,
                   ZdErrorText(rc));
    return -1;
  }
  CoreReinitializeDevices(1);
  return 0;
}

}  // extern "C"
