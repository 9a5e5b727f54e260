// The flash update wizard over the version control list (one port, every
// adapter, the update package form) and the updates of one port or of every
// adapter from one image file, restricted to one adapter kind.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 0 or the dispatcher's status; 8, 66, 115, 286, 330, 331 (nothing to do),
// 334 (no list entry for the adapter), another list-reading status.
uint32_t updateFlashWizardSingleHBA(SDMDevice *device);
// 0 every adapter that needed the image got it; 331 none needed it; 332 some
// failed; 8, 115, 330 or another list-reading status.
uint32_t updateFlashWizardAllHBAs(void);
// The wizard in force-write mode over every non-virtual port, logging only.
uint32_t JUPupdateFlashWizard(uint16_t disableReset);
// hbaType: 0 any, 1 family 15, 2 17, 3 21 and 24, 4 11, 5 12, 7 and 8 25,
// 9 27. 8, 19, 66 or the dispatcher's status.
uint32_t DoFlashUpdateAdapterPortFromFile(SDMDevice *device, const char *path, uint16_t disableReset, uint32_t hbaType,
                                          int bUpdateAllPorts, int header, int footer);
// 0, 201 (a reboot is needed), 1, 13 (the file), 8, 34 (a port failed or
// none matched).
uint32_t DoFlashUpdateAllAdaptersFromFile(const char *path, uint16_t disableReset, uint32_t hbaType,
                                          int bUpdateAllPorts);

}  // extern "C"
