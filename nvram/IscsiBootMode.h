// The iSCSI boot mode of a converged adapter's port, from the iSCSI
// parameters flash region.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

// The port's (1-4) boot mode 0-4 into *mode (a stored mode above 4 reads as
// 4): 0; 8 no device; 121 not a converged FCoE function above chip family
// 15; 27 a port number outside 1-4; 36 a region too small for the port's
// flags; 115 no memory; or the region read's status. *mode is untouched on
// every failure.
int32_t GetiSCSIBootConfigInfo(SDMDevice *device, uint8_t *mode);

}  // extern "C"
