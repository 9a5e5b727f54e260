// The DCBX and ETS settings of a converged port as XML elements.
#pragma once

#include <cstdint>

#include "cnacfg/MpiConfigTable.h"
#include "core/SdmDevice.h"

extern "C" {

// Main flag: the document header first, the status block and the footer
// last; HBA flag: an HBA element around the lines. 0; 8 without a device
// (the error status block is written).
int XML_EmitNicMpiParams(const SDMDevice *device, const MpiConfigTableParams *params, uint32_t port, int mainFlag,
                         int hbaFlag);

}  // extern "C"
