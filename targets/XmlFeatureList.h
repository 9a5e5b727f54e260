// The driver feature settings of a port as XML.
#pragma once

#include "core/SdmDevice.h"
#include "targets/UserLists.h"

extern "C" {
// 0; 8 for a NULL device, 101 for a NULL list pointer (nothing written).
int XML_EmitHBAFeatureList(const SDMDevice *device, FeatureResult **list, int main, int hba);
int XML_2_EmitHBAFeatureList(const SDMDevice *device, FeatureResult **list, int main, int hba);
}
