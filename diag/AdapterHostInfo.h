// The host and adapter header lines that head the monitors' CSV files.
#pragma once

#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

// "#Host Name" (when the host can be queried), "#HBA Model", "#HBA Serial
// Number", "#HBA Port" and "#HBA WWPN" lines to out (NULL: standard
// output). The host query's status, or -1 for no device or no memory.
int DisplayAdapterHostInfo(SDMDevice *device, FILE *out);

}  // extern "C"
