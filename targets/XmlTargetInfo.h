// The engine's XML elements of discovered targets and their LUNs: one
// target's Info element, the targets of a port, LUN elements, the persistent
// LUN names and a congested target. Lines go to the engine's print sink;
// values are XML-escaped.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// The Info element of one target (format 1).
void XML_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail);
// Format 2: remote type, session, secure mode, congestion, I/O throttling
// and virtual lane inside the one element.
void XML_2_EmitPrintSingleTargetInfo(SDMDevice *device, SDMTarget *target, int detail);
// One target wrapped on request in the document, HBA and Target elements;
// 8 for a NULL device (nothing written), else 0.
int XML_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                             int detail);
int XML_2_EmitSingleTargetInfo(SDMDevice *device, SDMTarget *target, int mainWrap, int hbaWrap, int targetWrap,
                               int detail);
// The Info elements of every target of the port in list order, after the
// port's HBA line (opened with the hba flag); no status block and no main
// footer. For a NULL device the status block with "No compatible HBA(s)
// found in current system !" and 8.
int XML_EmitTargetInfo(SDMDevice *device, void *unused, int mainWrap, int hbaWrap, void *unused2, int detail);
int XML_2_EmitTargetInfo(SDMDevice *device, void *unused, int mainWrap, int hbaWrap, void *unused2, int detail);
// Every target of the port, each refreshed from the driver first and
// wrapped in a Target element on request; without the any-family flag only
// chip families 10, 11, 12 and 15 are listed (else the status block with a
// message and 121). 8 for a NULL device.
int XML_EmitDeviceTargetInfo(SDMDevice *device, void *unused, int mainWrap, int hbaWrap, int targetWrap,
                             int statusWrap, int anyFamily);
int XML_2_EmitDeviceTargetInfo(SDMDevice *device, void *unused, int mainWrap, int hbaWrap, int targetWrap,
                               int statusWrap, int anyFamily);
// The element of one LUN.
void XML_EmitOnlyThisLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun);
void XML_2_EmitOnlyThisLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun);
// The LUNs of one LUN, one target, one port or every port by the records
// given; 1 when they name no walk, else 0.
int XML_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap);
int XML_2_EmitLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap, int targetWrap);
int XML_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
                            int targetWrap);
int XML_2_EmitSpecificLunInfo(SDMDevice *device, SDMTarget *target, SDMLun *lun, int mainWrap, int hbaWrap,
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
