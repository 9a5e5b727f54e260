// The engine's congestion management status of one port: the congestion
// values the driver keeps in the port property record, with the port's
// I/O throttling and virtual lane states, as text or as the port's XML
// congestion element. Every view reads the port property afresh first.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// 0 after the view; 8 no port, 7 an adapter without congestion management,
// 66 a port in maintenance mode, 267 congestion management switched off in
// the port's NVRAM (each with its message); in XML mode the result of the
// port's congestion element.
int DisplayAdapterSanCongMgmtStatus(SDMDevice *device);
// 0 with the state; 8 no port, 66 maintenance mode, 267 an adapter or
// driver without the feature ("N/A", or "None" for a driver without I/O
// throttling). In XML mode only the messages are written.
int DisplayAdapterVirtualLaneStatus(SDMDevice *device);
int DisplayAdapterIOThrottlingStatus(SDMDevice *device);
// The port's Congestion element, wrapped on request in the document and
// HBA elements, with a status block on request (status 1 for an adapter
// without congestion management). 8 in every case.
int XML_EmitSANCongestionHbaPortInfo(SDMDevice *device, int mainWrap, int hbaWrap, int statusWrap);

}  // extern "C"
