// The stand-alone engine's FEC commands: the host FEC setting of one port,
// every port of an adapter or every adapter, shown as text or XML, changed
// for one adapter or all, and the received FEC error counters. Output goes
// to the engine's print sink.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/FecBbcrInfo.h"

extern "C" {

// The label of a port speed code of the port property ("16 Gbps", "Auto",
// "Unknown" for a code without one).
const char *FecSpeedLabel(uint32_t code);

// 0 (also without a device); 66 maintenance mode; 7 not an FEC family; 115
// no memory; a status of the read.
uint32_t DisplayAdapterHostFECSupportInfo(SDMDevice *device, int allPorts, int mainHeader, int hbaElement);
// The last result; with allPorts once per adapter.
uint32_t DisplayAllAdaptersHostFECSupportInfo(int allPorts);
// 0; 9 without a record.
uint32_t XML_EmitDisplayAdapterFECInfo(SDMDevice *device, FecDataInfo *info, int mainHeader, int hbaElement);
// 0 (also without a device); 66; 7 not an FEC family or a mezzanine board;
// 311 the link speed does not allow it or the change failed; 115.
uint32_t ConfigureAdapterHostFECSupport(SDMDevice *device, int option, int allPorts);
uint32_t ConfigureAllAdaptersHostFECSupport(int option, int allPorts);

// 0 (also without a device); 66; 310 firmware below 8; 7; 115; the status
// of the (last) statistics read.
uint32_t DisplayAdapterFECErrorCounters(SDMDevice *device, int allPorts, int mainHeader, int hbaElement);
// 0; 8 without a device.
uint32_t XML_EmitDisplayAdapterRcvdFECErrorCounters(SDMDevice *device, int allPortsForm, int mainHeader,
                                                    int hbaElement, double corrected, double uncorrected);

}  // extern "C"
