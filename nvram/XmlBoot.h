// The boot-from-SAN elements of the engine's XML output: the boot device
// element, the placeholder of a port whose boot settings are unsupported,
// and the UEFI boot parameters with the FC drive mapping or the FC-NVMe
// boot settings.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"

extern "C" {

// Nothing for a NULL device; hands over to the format-2 twin when
// bXmlOutPut2 is set. No status block.
void XML_PrintBootDeviceInfo(const SDMDevice *device, const HBAParamsInfo *params, void *ignored, int main, int hba);
void XML_2_PrintBootDeviceInfo(const SDMDevice *device, const HBAParamsInfo *params, void *ignored, int main,
                               int hba);
// With statusFlag a status block (status 0) carrying text.
void XML_PrintBootDeviceUnsupport(const SDMDevice *device, int main, int hba, const char *text, int statusFlag);
void XML_2_PrintBootDeviceUnsupport(const SDMDevice *device, int main, int hba, const char *text, int statusFlag);
// 0, or 8 for a NULL device (nothing written).
int XML_PrintBootFromSANParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params, int main, int hba);
// The block read's status when the block could be allocated, else 0; 8 for
// a NULL device.
int XML_PrintNVMeBootFromSANParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params, int main,
                                                      int hba);

}  // extern "C"
