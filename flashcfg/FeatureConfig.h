// The adapter's personality (Fibre Channel or converged) and the two
// permissions to change it: the feature mask written at manufacturing and the
// board configuration's feature exclusivity bit. Chip families 21 and 24.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Personality change option of the board configuration.
constexpr uint8_t ORVIA_PERSONAILTY_USER_CHANGE_OPTION_DISABLE = 0;
constexpr uint8_t ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE = 1;

// Layout of the feature configuration region 0xA6: the control word whose
// low byte is the personality, and the checksum word that makes the first
// 256 bytes sum to 0.
constexpr uint32_t kFeatureCfgRegion = 0xA6;
constexpr uint32_t kFeatureCfgCtrlOffset = 4;
constexpr uint32_t kFeatureCfgChecksumOffset = 252;
constexpr uint32_t kFeatureCfgAreaSize = 256;

extern "C" {

// Low byte of the control word of region 0xA6 into personality (whatever the
// feature mask allows). 0; 8 no device; 121 another chip family; 115; a region
// status; 0x20000066 a region too short to hold the area.
uint32_t GetAdapterFeatureConfigArea(SDMDevice *device, uint8_t *personality);

// Zeroes the word at offset, sums the little-endian words below size (a last
// partial word from its bytes below size only), stores the two's complement
// at offset and returns it. The buffer holds at least size bytes and the
// word at offset.
uint32_t ComputeFeatureConfigAreaChecksum(uint8_t *buffer, uint32_t size, uint32_t offset);

// Applies a personality change (0 FC, 1 CNA, 3 and 4 sense key; other values
// change no bit) to region 0xA6 and writes it with a fresh checksum. 0 or the
// write's status (0x20000100 written, reset disabled); 8; 121; 66 the port is
// in maintenance mode (or its state cannot be read); 800 the feature mask
// does not allow a change; 802 the board does not let the user change it;
// 115; a region status. Nothing is written on any refusal.
uint32_t SetAdapterFeatureConfigArea(SDMDevice *device, uint32_t personality);

// Bit 4 of byte 64 of the board configuration region 0x71 into option.
uint32_t GetOrviaAdapterFeatureExclusivityMask(SDMDevice *device, uint8_t *option);

// 1 when the user may change the personality, 0 otherwise (also when the
// board configuration cannot be read).
uint8_t CheckOrviaPersonalityChangeOption(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// The control word after a change to personality (the table of changes).
uint32_t ApplyPersonalityChange(uint32_t control, uint32_t personality);
// The whole region into a zero-filled buffer of the layout's size (or
// defaultSize when the layout gives 0 and defaultSize is not 0). The caller
// frees *buffer with CoreFree. 0, 115 or the reader's status.
uint32_t ReadWholeRegion(SDMDevice *device, uint32_t region, uint32_t defaultSize, uint8_t **buffer,
                         uint32_t *size);
}  // namespace hbacore
