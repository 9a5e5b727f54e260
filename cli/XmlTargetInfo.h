// The engine's XML elements of discovered targets and their LUNs: one
// target's Info element, the targets of a port, LUN elements, the persistent
// LUN names and a congested target. Lines go to the engine's print sink;
// values are XML-escaped.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// The Info element of one target (format 1).
void XML_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail);
// One target wrapped on request in the document, HBA and Target elements;
// 8 for a NULL device (nothing written), else 0.
int XML_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                             int detail);
// Every target of the port, each refreshed from the driver first; without
// detail only chip families 10, 11, 12 and 15 are listed (else 121 with a
// message). 8 for a NULL device.
int XML_EmitDeviceTargetInfo(SDMDevice *device, void *unused, int mainWrap, int hbaWrap, int targetWrap,
                             int statusWrap, int detail);
// The element of one LUN.
void XML_EmitOnlyThisLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun);
// The LUNs of one LUN, one target, one port or every port by the records
// given; 1 when they name no walk, else 0.
int XML_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap);
int XML_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                            int targetWrap);
// The persistent-name element of one LUN; nothing when any is NULL.
void XML_EmitOnlyThisLunUdevInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun);
// The persistent names of one LUN, one target, one port or every port;
// 1 when the records name no walk, else 0.
int XML_EmitUdevLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                        int targetWrap);
// The congestion element of one target; 0.
int XML_EmitSANCongestionTargetInfo(SDMDevice *device, SDMTarget *target);

}  // extern "C"
