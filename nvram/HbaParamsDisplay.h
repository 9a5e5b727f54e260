// The stand-alone engine's text displays of a port's HBA parameters (one
// port, by port name, by instance number, every port) and of the host's NVMe
// identity.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"

extern "C" {

enum {
  HBA_DISPLAY_NO_DEVICE = 8,
  HBA_DISPLAY_READ_FAILED = 81,
};

// The record as labelled lines after the port header; a virtual port gets
// only its "Ignored virtual HBA" line; nothing for a missing device.
void PrintHBAParamsInfo(SDMDevice *device, const HBAParamsInfo *record, int mode);
// Every port of the local device list but virtual ports, FCoE functions and
// ports of device 0x2431: 0, or 81 when any port's read failed (the walk
// goes on). The arguments are not used.
int32_t DisplayAllHBAParamsInfo(int argc, char **argv);
// 0; 81 the read failed; 8 no port has the name or the instance number.
int32_t DisplayHBAParamsInfoByDevWWPN(const uint8_t *wwpn);
int32_t DisplayHBAParamsInfoByDevNum(uint32_t instance);
// Flag bit 0 the host NQN, bit 1 the host id: 0 read, else 8 (the lines
// then show "N/A" and a zero id).
int32_t DisplayNVMeHostInfo(SDMDevice *device, uint32_t flags);

}  // extern "C"
