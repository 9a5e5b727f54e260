// The engine's all-information report of one port or of every port, the
// adapter listing that opens it, the host information block, the copy of the
// host information into caller buffers, and the check made before the
// interactive menu commits HBA parameters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

struct HBAParamsInfo;

extern "C" {

// The report's sections of one port; "Adapter not found!" for NULL.
void AllInfoForThisOneDevice(SDMDevice *device);
// Host block, adapter listing, then the report of the port (NULL: every
// port), FCoE functions left out.
void AllInfo(SDMDevice *device);
// 0, or 8 when there is no port or no matching port.
int DisplayAllInformation(void);
int DisplayAllInformationByDevWWPN(const uint8_t *wwpn);
int DisplayAllInformationByDevNum(uint32_t instance);
// One block per adapter, a line per port, the number of adapters (distinct
// serial numbers, letter case ignored); 8 for an empty device list.
int DisplayZendarDevices(void);
void ShowHostInfo(void);
// Copies host name, OS type and OS version into the buffers given (each at
// most size bytes with the NUL); 0, or 115 when the host record cannot be
// made.
int GetHostInfo(char *hostName, char *osType, char *osVersion, size_t size);
// 1 when a parameter the user gave differs from the adapter's current one.
int IsConfigChanged(SDMDevice *device, const HBAParamsInfo *current);

}  // extern "C"
