// The selected-target list: targets that a per-target operation (link speed,
// target beacon) is to act on, each with its request text.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

struct BeaconTargetEntry {
  uint16_t EntryNumber;
  uint8_t AdapterPortName[8];
  uint8_t AdapterNodeName[8];
  uint8_t AdapterPortId[3];
  uint8_t TargetNodeName[8];
  uint8_t TargetPortName[8];
  uint8_t TargetPortId[3];
  uint32_t SpeedCode;  // the request text read as hexadecimal ("16" gives 0x16)
  char Request[8];
  uint32_t ByPortId;
  BeaconTargetEntry *next;
};
extern BeaconTargetEntry *g_BeaconTargetList;

// Appends an entry: the target by its 8-byte port name, or by its 3-byte port
// id when byPortId is set. 0, or 115 when no entry can be allocated.
int AddTargetToBeaconTargetList(const SDMDevice *device, const uint8_t *target, const char *request,
                                uint16_t entryNumber, uint32_t byPortId);
BeaconTargetEntry *FindTargetInBeaconList(const SDMDevice *device, const uint8_t *targetPortName);
BeaconTargetEntry *FindDeviceInFlashDeviceBeaconList(const uint8_t *targetPortName);
void UpdateEntryInBeaconTargetList(const SDMDevice *device, const uint8_t *targetPortName, const char *request);
uint32_t CountTargetInBeaconList(const void *unused);
void DeleteBeaconEntryInBeaconTargetList(const uint8_t *targetPortName);
void FreeBeaconTargetList(void);

}  // extern "C"
