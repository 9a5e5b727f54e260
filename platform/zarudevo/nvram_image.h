// NVRAM images of the simulated ports. The variable layout of the images is
// in nvram_vars.h; the default image holds the signature "VCX ", layout
// version 2, frame size 2048, execution throttle 0xFFFF, login retry count 8,
// link down timeout 30 s, the data rate of the port's speed, connection
// options loop preferred otherwise point to point (2), its port and
// node names (with the node-name flag set), and the adapter's subsystem ids,
// sealed with the checksum of its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

constexpr size_t kNvramSize = 512;

// The image a port holds: a stored blob when something wrote one, else the
// fleet's nvram_current / nvram_initial key, else the default image. Kind 1
// is the current image, 2 the one the adapter started with, 3 the one the
// next write stores into (the copy not in use on a two-copy NVRAM, else the
// current image).
std::vector<uint8_t> portNvram(const PortView &port, uint32_t kind);

// The default image of a port, checksum included.
std::vector<uint8_t> defaultNvram(const PortView &port);

// Name of the blob that holds a port's image of `kind`.
std::string nvramBlobName(const PortView &port, uint32_t kind);

// The second dual-bank family keeps each port's NVRAM in two copies; one
// bit of the adapter's auxiliary image status tells which copy is current
// for all its ports (`nvramCopyInUse`). Copy 1 is the blob of the current
// image, copy 2 a blob of its own; each holds its own bytes, and a copy never
// written holds the image the port came with.
std::vector<uint8_t> portNvramCopy(const PortView &port, uint8_t copy);
std::string nvramCopyBlobName(const PortView &port, uint8_t copy);
// 1 or 2 on the second dual-bank family, 0 where the NVRAM has one copy.
uint8_t nvramCopyInUse(const Adapter &adapter);

// Stores the checksum so that the words sum to zero.
void sealNvram(std::vector<uint8_t> &image);

// The NVRAM image size of the port's chip: 256 or 512.
uint32_t portNvramSize(const PortView &port);

// The link the firmware brings up from an image: the image's data rate when
// the port supports it, else (Auto among them) the port's top speed; the
// topology by the connection options: loop only a loop (2), point to point
// only point to point (1), loop preferred what the port is attached to (the
// fleet's `topology`).
void nvramLink(const PortView &port, const std::vector<uint8_t> &image, uint32_t &speedGb, uint32_t &topology);

}  // namespace zarudevo
