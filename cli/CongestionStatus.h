// The engine's views of a port's SAN congestion management state, its
// virtual lane and its I/O throttling state, as text lines and as the
// port's Congestion XML element.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// The congestion lines of the general information report; nothing when the
// adapter lacks the feature.
void DisplayAdapterSCMInfo(SDMDevice *device);
// The port's identity, its congestion state, I/O throttling and virtual
// lane. 0; 7 the adapter lacks the feature; 8 NULL; 66 maintenance mode;
// 267 the feature is switched off in the port's NVRAM; in XML mode the
// element's result.
int DisplayAdapterSanCongMgmtStatus(SDMDevice *device);
// 0; 8 NULL; 66 maintenance mode; 267 not available (the line reads "N/A",
// or "None" for a driver without I/O throttling). In XML mode only the
// refusals are written, as status blocks.
int DisplayAdapterVirtualLaneStatus(SDMDevice *device);
int DisplayAdapterIOThrottlingStatus(SDMDevice *device);

// The Congestion element of the port. 0; 8 NULL device; 7 the adapter lacks
// the feature (the element holds "N/A" values and the status block says so).
int XML_EmitSANCongestionHbaPortInfo(SDMDevice *device, int mainFlag, int hbaFlag, int statusFlag);

}  // extern "C"
