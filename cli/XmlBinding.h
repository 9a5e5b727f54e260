// XML elements of persistent target bindings and selective LUNs.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The binding of every discovered target of one port, or of every port of
// the local device list when the device is NULL; the main flag wraps them in
// a document with a status 0, the HBA flag each port in its HBA element.
int XML_EmitTargetPersistBinding(SDMDevice *device, int mainFlag, int hbaFlag);
void XML_EmitJustOneHBATargetPersistBinding(SDMDevice *device, int hbaFlag);
// The enabled LUNs of one target, one EnabledLUN line each (ids 0 to 255).
void XML_EmitSelectiveLunsThisOneTarget(SDMDevice *device, SDMTarget *target);
int XML_EmitSelectiveLuns(SDMDevice *device, SDMTarget *target, int mainFlag, int hbaFlag, int targetFlag);
// names: the mask entry's target node name and port name (16 bytes).
void XML_EmitSelectiveSingleLunInfo(SDMDevice *device, SDMTarget *target, const uint8_t *names, uint32_t lunId,
                                    int mainFlag, int hbaFlag, int targetFlag, int statusFlag);
void XML_EmitUnSelectiveSingleLunInfo(SDMDevice *device, SDMTarget *target, const uint8_t *names, uint32_t lunId,
                                      int mainFlag, int hbaFlag, int targetFlag, int statusFlag);

}  // extern "C"
