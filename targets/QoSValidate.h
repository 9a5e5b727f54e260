// Setting and validating the QoS of one virtual port: the preference file,
// the QoS port lists and the adapter-list entries kept in step, and the
// conversions between a bandwidth speed and the percentage the lists store.
#pragma once

#include <cstdint>

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

extern "C" {

// The QoS hand-over to the adapter (zero-filled, freed after the call).
struct VPortQoSRequest {
  uint32_t Instance;
  uint32_t Reserved;
  uint32_t VPortId;
  uint32_t QoSType;
  int32_t QoSVal;
  uint32_t Unused[4];
  void *Next;
};

// Arguments of -1 are not given and stay as they are.
int SetvPortQoS(SDMDevice *device, int16_t type, int16_t lock, int16_t enable, int16_t value);
int UpdatevPortQoSTypeAndValue(SDMDevice *device, int16_t type, int16_t value);
int UpdateAdapterQoS(SDMDevice *device, VPortQoSRequest *request);
// 0 when applied, and at once for type -1; 10 when the port or its list is
// not found; 374, 375 or a bandwidth accounting status on refusal. taken
// becomes 1 when bandwidth was taken from other ports.
int ValidateQoSTypeAndValue(const uint8_t *wwpn, int16_t type, int16_t value, int *taken);
int CommitChangesToAdapterList(void);
int SetAdapterListQoSType(const uint8_t *physicalWwpn, int16_t type);
int SetAdapterListQoSBwType(const uint8_t *physicalWwpn, int16_t bwType);
int ValidateAndAdjustQoSList(const AdapterNode *entry, int16_t type, int16_t value);
int GetMaxQoSBandWidthValue(const uint8_t *wwpn, int16_t type);
int AutoAdjustAndUpdateQoS(const AdapterNode *entry, int16_t type, int16_t value, int *taken);
float PercentageToSpeed(int16_t percentage, uint32_t linkSpeed);

}  // extern "C"
