// NVRAM images of the simulated ports.
//
// The stand-in's 512-byte image (little-endian fields):
//   +0x000 "VCX " signature      +0x004 u16 layout version (2)
//   +0x008 u16 maximum frame size +0x00A u16 execution throttle
//   +0x00C u8  login retry count  +0x00E u16 link down timeout (s)
//   +0x010 u8  data rate (0 1G, 1 2G, 2 auto, 3 4G, 4 8G, 5 16G, 6 32G, 7 64G)
//   +0x018 u8[8] port name        +0x028 u8[8] node name
//   +0x1E4 u16 subsystem vendor id (copy) +0x1E6 u16 subsystem id (copy)
//   +0x1E8 u16 subsystem vendor id        +0x1EA u16 subsystem id
//   +0x1FC u32 checksum: the image's little-endian u32 words sum to zero
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

constexpr size_t kNvramSize = 512;

// The image a port holds: a stored blob when something wrote one, else the
// fleet's nvram_current / nvram_initial key, else the default image.
std::vector<uint8_t> portNvram(const PortView &port, uint32_t kind);

// The default image of a port, checksum included.
std::vector<uint8_t> defaultNvram(const PortView &port);

// Name of the blob that holds a port's image of `kind`.
std::string nvramBlobName(const PortView &port, uint32_t kind);

// Stores the checksum so that the words sum to zero.
void sealNvram(std::vector<uint8_t> &image);

}  // namespace zarudevo
