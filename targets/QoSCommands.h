// The engine's QoS commands for the virtual ports and virtual fabrics of one
// physical port: checking and carrying out the virtual-port QoS requests of
// the command line, setting the virtual fabrics' QoS priorities, the
// interactive bandwidth menu of one virtual port, and the texts that
// describe one port-list entry.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "output/EngineServices.h"
#include "targets/QoSPortList.h"

enum : uint16_t { QOS_BW_SPEED_GBPS = 0, QOS_BW_SPEED_MBPS = 1 };

extern "C" {

// 0 when the request may be applied (the request is updated in place: a
// speed becomes its percentage); 282, 283, 291, 377, 379 or a status of
// ValidateQoSTypeAndValue. changed becomes 1 when the QoS type changes.
int ValidateQoSvPortUpdateOptions(SDMDevice *device, UservPortQoS *request, int *changed);
// Carries out and reports every virtual-port QoS request, then frees them;
// the status of the last request handled (0 none, 66 maintenance mode).
int UpdateVirtualPorts(SDMDevice *device);
// Sets each requested virtual fabric's QoS priority, then frees the
// requests; 410 for a fabric that does not exist, 66 maintenance mode.
int UpdateVirtualFabrics(SDMDevice *device);
// The menu of one virtual port of masterList's list at listIndex; 1 after a
// valid choice, 0 after a read error, an invalid choice or a refused share.
int SelectAndSetBandwidth(int listIndex, int position);

// The highest speed in Mbit/s a virtual port of a link of linkSpeed Gbit/s
// may take.
float GetQoSMaxBandwidthMbps(uint32_t linkSpeed);

// Texts of one port-list entry.
const char *GetVirtualPortStr(const QoSvPortEntry *entry);
const char *PrintQoSType(const QoSvPortEntry *entry);
const char *PrintBwType(const QoSvPortEntry *entry);
const char *PrintPriorityLevel(const QoSvPortEntry *entry);
const char *PrintLock(const QoSvPortEntry *entry);
const char *PrintEnable(const QoSvPortEntry *entry);

}  // extern "C"
