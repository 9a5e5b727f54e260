// Which copy of each dual-banked flash component is current on an adapter of
// the dual-bank families (chip family 25 and above): the driver's answer or,
// when it cannot give one, the image status headers; and the translation of
// a region code to its current or its other copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The record exchanged with the adapter library's SDGetActiveRegions.
// Members: 1 the primary copy is current, 2 the secondary copy, 0 unknown
// (translated as "not primary"). Callers zero it before use.
struct ActiveRegions {
  uint8_t ActiveGlobalRegions;   // the image set: firmware, boot code, image status, ...
  uint8_t ActiveBoardConfig;     // FC board configuration
  uint8_t ActiveVpdNvram;        // NVRAM and VPD areas
  uint8_t ActiveNpivConfig01;    // NPIV configuration of ports 0 and 1
  uint8_t ActiveNpivConfig23;    // NPIV configuration of ports 2 and 3
  uint8_t ActiveNVMeParameters;  // NVMe boot parameters
  uint8_t Reserved[31];
};
static_assert(sizeof(ActiveRegions) == 37, "active regions record is 37 bytes");
static_assert(offsetof(ActiveRegions, ActiveNVMeParameters) == 5, "NVMe parameters member");

// What the image status headers say. Callers zero it before the call; the
// component copies and the tool id are filled on chip family 27 only.
struct AdapterFlashActiveRegions {
  uint8_t ActiveGlobalRegions;  // the active image set, 1 or 2
  uint8_t ActiveBoardConfig;
  uint8_t ActiveVpdNvram;
  uint8_t ActiveNpivConfig01;
  uint8_t ActiveNpivConfig23;
  uint8_t Spare;
  uint16_t GenerationNumber;  // of the active main header
  uint8_t ToolId;             // of the auxiliary header the copies came from
  uint8_t ActiveNVMeParameters;
};
static_assert(sizeof(AdapterFlashActiveRegions) == 10, "adapter flash active regions record");
static_assert(offsetof(AdapterFlashActiveRegions, GenerationNumber) == 6, "generation number");
static_assert(offsetof(AdapterFlashActiveRegions, ToolId) == 8, "tool id");
static_assert(offsetof(AdapterFlashActiveRegions, ActiveNVMeParameters) == 9, "NVMe parameters copy");

// From the image status regions (the 16-byte header of each, read once;
// a region the layout does not give its whole 64 KiB is asked for whole,
// which fails). 0; -53 no device; -1 chip family below 25 or no record;
// -17 no memory; -20 a region could not be read.
int32_t CoreGetAdapterFlashActiveRegions(SDMDevice *device, AdapterFlashActiveRegions *regions);

// Fills members 0-5 of the caller's record from the driver, waiting while
// the adapter resets (8 waits of 8 s at most), else from the image status
// regions. 0 filled; -1 no device, no record or chip family below 25; the
// image status reader's failure when neither answers (the record is then
// left as it was).
int32_t CoreGetActiveRegions(SDMDevice *device, ActiveRegions *regions);

// The code of the current copy of a region; the code itself for a region
// that is not dual-banked, below chip family 25 or when the current copies
// cannot be learnt; 0 without a device.
uint32_t CoreGetActiveRegion(SDMDevice *device, uint32_t region);

// The code of the other copy of a region whose primary copy is current;
// otherwise the code unchanged (0x179 gives 0x14E when the secondary NVMe
// parameters copy is current).
uint32_t CoreGetAlternateRegion(uint32_t region, const ActiveRegions *regions);

}  // extern "C"

namespace hbacore {

// The code of the current copy of a region by a record already filled, as
// CoreGetActiveRegion translates it (chip family 25 keeps its fixed codes).
uint32_t CurrentRegionOf(int32_t family, const ActiveRegions &regions, uint32_t region);

// The FC board configuration copy (1 primary, 2 secondary) current on chip
// family 27: the one the image status headers make current. A driver that
// answers the active regions reads them when its firmware starts, so after
// a switch it names the other copy until the next restart; its answer
// (`driver`) counts only when the headers cannot be read.
uint8_t CurrentBoardConfigCopy(SDMDevice *device, const ActiveRegions &driver);

}  // namespace hbacore
