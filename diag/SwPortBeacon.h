// The switch-port beacon of the engine: the settings table's checks, store
// and getters, its display, and the Link Cable Beacon sent from a port to
// the switch port it is cabled to, with the reply's message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diag/SwPortBeaconTable.h"

struct SDMDevice;

extern "C" {

// Row 0-4 of an alias or long name; -1 for NULL or an unknown name.
int ValidateSwPortBeaconParamName(const char *name);
// 0 within the row's range; 244 with the row's message, 60 for a row above
// 4 (the message written within messageSize bytes); 244 for a NULL buffer.
int ValidateSwPortBeaconParamVal(int row, uint32_t value, char *message, int unused, size_t messageSize);
void AddUserSwPortBeaconParam(const char *name, const char *value);
// The row's value as a number; -1 for an unknown name.
int GetUserSwPortBeaconParamValue(const char *name);
// The row's value text (by alias only) and its length; -1 otherwise.
int GetUserSwPortBeaconParamStr(const char *alias, char *out);
int DisplaySwPortBeaconConfig(void);

// 0, 7 mezzanine adapter, 8 no device, 66 maintenance mode, 105 not sent or
// refused, 115 out of memory.
int SendLinkCableBeaconFromAdapterToSwitch(SDMDevice *device);
int SendLCBCmdFromAdapterToSwitch(SDMDevice *device, uint8_t command, uint8_t flashMode, uint8_t capability,
                                  uint8_t frequency, uint16_t duration);
// The reply (8 bytes) copied into *reply (allocated when NULL); the adapter
// library's status, 0x20000075 no device, 0x20000074 out of memory.
uint32_t CoreELSendLCB(SDMDevice *device, const uint8_t request[8], uint8_t **reply, uint32_t *replySize);
int CheckSwitchPortBeaconRetBuffer(SDMDevice *device, const uint8_t *reply);

}  // extern "C"
