// The board-specific configuration payloads applied after flashing: per
// adapter the payload files of its subsystem ids (converged board
// configuration, firmware preload table, PEP and FC board configuration),
// each written when newer than the adapter's, then optionally a multiboot
// image through the manufacturing update; one summary status.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// imageFile may be NULL (payloads only); portOption goes to the PEP and FC
// board configuration updates. 0, 201 (a reboot is needed), 7 no adapter of
// the kind, 8 no adapter, 34 some component failed, 215 nothing needed.
uint32_t DoConfigUpdatesAllHBAs(const char *imageFile, int portOption, uint32_t hbaType);
// 0, 8, 34 or 201.
uint32_t DoConfigUpdatesSingleHBA(SDMDevice *device, const char *imageFile, uint32_t hbaType);

}  // extern "C"
