// The engine's XML element of a port's HBA parameters, in both formats.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"

extern "C" {

// One Param element with one attribute per line; which attributes appear
// depends on the adapter family. The selector (0 initial, 1 current) does
// not change the output. 8 no device and 286 a virtual port (each a status
// block without the document frame), else 0. Hands over to the format-2
// twin when bXmlOutPut2 is set.
int XML_EmitHbaParametersSettingInfo(SDMDevice *device, const HBAParamsInfo *params, int selector, int mainFlag,
                                     int hbaFlag);
int XML_2_EmitHbaParametersSettingInfo(SDMDevice *device, const HBAParamsInfo *params, int selector, int mainFlag,
                                       int hbaFlag);
// 0; with the flag the format-2 main header and footer only.
int XML_2_EmitAllHbaParametersSettingInfo(int mainFlag);

}  // extern "C"
