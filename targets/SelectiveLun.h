// Selective LUNs: the LUN masks of a port's targets in the driver's store,
// staged in the device records and saved, and shown as tables or XML.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// One LUN selection of the command line.
struct LunItem {
  uint8_t NodeName[8];
  uint8_t PortName[8];
  uint16_t LunId;
  int32_t Value;  // 1 select, 0 unselect
  LunItem *next;
};

extern LunItem *g_headlunitemlist;

int AddLunItemToList(const uint8_t *node, const uint8_t *port, uint32_t lunId, int32_t value, int32_t keepExisting);
void FreeLunItemList(void);
// Every item is checked (116 target not bound or not found, 118 a LUN the
// target lacks or the store cannot hold) before any record is staged.
int updateLunPersistentList(SDMDevice *device);
int saveLunDataSpecificTargetSpecificLun(SDMDevice *device);
int saveLunDataSpecificTarget(SDMDevice *device, const uint8_t *node, const uint8_t *port, uint8_t mode);
int saveLunDataAll(SDMDevice *device, uint8_t mode);
int retrieveLunDataSpecificTargetSpecificLun(SDMDevice *device, const uint8_t *node, const uint8_t *port,
                                             uint16_t lunId);
int retrieveLunDataSpecificTarget(SDMDevice *device, const uint8_t *node, const uint8_t *port);
int retrieveLunDataAll(SDMDevice *device);
void DisplaySelectiveLunsThisOneTarget(SDMDevice *device, SDMTarget *target);

}  // extern "C"
