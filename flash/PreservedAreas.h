// Values an adapter already holds that survive an update: the per-port
// settings of the FC board configuration, the SVID value and the default
// NVRAM block inside the legacy BIOS images of an option ROM, and two fixed
// ranges of an old whole-flash image. Only the new buffer is changed.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum { FC_BOARD_CONFIG_SIGNATURE = 0x77464243u };  // bytes "CBFw", the region's own signature on chip family 27

// Carries SFP temperature polling, BB credit recovery and FEC of ports 0-3
// from current (currentSize bytes) into fresh (freshSize bytes), stamps the
// device's subsystem ids and recomputes the checksum over the data length.
// 0 when the checksum then holds; -1 for chip families below 25, a missing
// argument, a wrong signature or a data length or field beyond either
// buffer (fresh unchanged in these cases).
int32_t CorePreserveFCBrdCfgData(SDMDevice *device, const uint8_t *current, uint32_t currentSize, uint8_t *fresh,
                                 uint32_t freshSize);
// For every legacy BIOS image of the chain in fresh (size bytes; current holds
// at least as many): the SVID value and the 512-byte default NVRAM block of
// current. 0 after the last image; -1 for chip families below 12, a bad image
// length or a chain that breaks.
int32_t CorePreserveVCXDefaults(SDMDevice *device, const uint8_t *current, uint8_t *fresh, uint32_t size);
// Bytes 0x40000-0x7FFFF and 0xC0000-0xFFFFF of old into fresh; both hold at
// least 1 MiB. 0.
int32_t PreserveOptionROMUnusedData(uint8_t *fresh, const uint8_t *old);

}  // extern "C"

namespace hbacore {
// The walk of the defaults preservation. firstBiosOnly: only the first
// image and the first legacy BIOS image after it, and each handled image's
// checksum recomputed even without a copied block.
int32_t PreserveBiosDefaults(const uint8_t *current, uint8_t *fresh, uint32_t size, bool firstBiosOnly, const char *fn);
}  // namespace hbacore
