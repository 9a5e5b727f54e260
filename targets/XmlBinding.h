// XML elements of persistent target bindings and selective LUNs, in the
// engine's two XML formats. A format-1 operation hands over to its format-2
// twin (XML_2_) when bXmlOutPut2 is set at entry.
#pragma once

#include <cstdint>
#include <functional>

#include "core/SdmDevice.h"
#include "targets/FoRecords.h"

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

// Format 2: every discovered target with Bind "Yes" or "No", its type and
// INQUIRY text, inside a PersistentBinding element.
int XML_2_EmitTargetPersistBinding(SDMDevice *device, int mainFlag, int hbaFlag);
void XML_2_EmitJustOneHBATargetPersistBinding(SDMDevice *device, int hbaFlag);
// Format 2 lists every discovered LUN of ids 0 to 255 with its state; the
// target flag wraps each line in a Target element.
void XML_2_EmitSelectiveLunsThisOneTarget(SDMDevice *device, SDMTarget *target, int targetFlag);
int XML_2_EmitSelectiveLuns(SDMDevice *device, SDMTarget *target, int mainFlag, int hbaFlag, int targetFlag);
void XML_2_EmitSelectiveSingleLunInfo(SDMDevice *device, SDMTarget *target, const uint8_t *names, uint32_t lunId,
                                      int mainFlag, int hbaFlag, int targetFlag, int statusFlag);
void XML_2_EmitUnSelectiveSingleLunInfo(SDMDevice *device, SDMTarget *target, const uint8_t *names,
                                        uint32_t lunId, int mainFlag, int hbaFlag, int targetFlag, int statusFlag);
// The port's stored binding entries as they are, each with the current port
// id of its target when that is discovered; format-2 HBA element.
void XML_3_EmitJustOneHBATargetPersistBinding(SDMDevice *device, int hbaFlag);

}  // extern "C"

namespace hbacore {

// The target's LUNs of ids 0 to 255 that the mask entries carrying its node
// and port names list (at most the first 256 entries), in entry order and
// ascending id, each with its enabled bit. The target's LUN list is walked
// once.
void ForTargetMaskedLuns(const FoLunDataList &data, const SDMTarget *target,
                         const std::function<void(const FoLunDataEntry &, uint32_t, bool)> &each);

}  // namespace hbacore
