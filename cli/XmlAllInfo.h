// The engine's all-information report as one XML document: general
// information, flash versions, VPD, HBA parameters, targets with their LUNs,
// LUN masking, persistent bindings, driver features, transceiver data and
// (format 2) the congestion state of the targets, for one port or for every
// port that is not an FCoE function.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// NULL: every port of the local device list. The main flag makes a whole
// document (header, Host element, the ports, status block, footer).
void XML_EmitAllInfo(SDMDevice *device, int main);
void XML_2_EmitAllInfo(SDMDevice *device, int main);
void XML_EmitAllInfoForThisOneDevice(SDMDevice *device);
void XML_2_EmitAllInfoForThisOneDevice(SDMDevice *device);

}  // extern "C"
