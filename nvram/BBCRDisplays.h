// The stand-alone engine's buffer-to-buffer credit recovery commands: the
// setting and live state of one port or of every port of an adapter (or of
// every adapter) as text or XML, the live record of a port, and a port's
// lost credit counters. Output goes to the engine's print sink.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/FecBbcrInfo.h"
#include "nvram/BBCRSettings.h"

extern "C" {

// 0 (also without a device) or 248 (the port's recovery offline, shown);
// 66 maintenance mode; 300 firmware not above 8.3.0; 7 not a recovery
// adapter; 115 no memory; another status of the read.
uint32_t DisplayAdapterBBCreditsInfo(SDMDevice *device, int allPorts, int liveLines, int mainHeader, int hbaElement);
// Every recovery port of the host (once per adapter with allPorts): the last
// result, 7 when no port was shown.
uint32_t DisplayAllAdaptersBBCreditsInfo(int allPorts, int liveLines);
// 0; 8 no device; 247 no record.
uint32_t XML_EmitDisplayAdapterBBCreditsInfo(SDMDevice *device, AdapterBBCRInfo *info, int liveLines, int mainHeader,
                                             int hbaElement);
// The live record's lines; nothing unless its recovery is enabled.
void PrintBBCrData(const BBCRData *data);
// Lost credits of the port. 0 (also without a device); 300; 7; 115; the
// live query's failure (248 offline); the statistics read's status.
uint32_t DisplayAdapterBBCreditsStats(SDMDevice *device, int unused, int mainHeader, int hbaElement);
// 0; 8 no device.
uint32_t XML_EmitDisplayAdapterBBCreditsStats(SDMDevice *device, uint8_t state, uint32_t received,
                                              uint32_t transmitted, int mainHeader, int hbaElement);

}  // extern "C"
