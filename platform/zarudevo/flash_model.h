// Flash of the simulated adapters: the region layout of each adapter and the
// contents of its regions.
//
// An adapter's flash is a list of regions {code, size} in layout order: the
// `flash_layout` key, else the default layout of its chip family. A region
// holds what was last written to it (a blob "region.<adapter>.<code>" in the
// state directory, always the whole region), else what the fleet gives it
// (`region.<code>` hex bytes or `region.<code>.file`, the rest 0xFF), else
// its family's default contents (0xFF, image status headers on the dual-bank
// families).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

struct FlashRegion {
  uint32_t code = 0;
  uint32_t size = 0;
};

// The chip families the simulated flash tells apart.
enum class FlashFamily { Oldest, Plain, Converged, DualBank, DualBankAux };
FlashFamily flashFamily(uint16_t deviceId);
uint16_t adapterDeviceId(const Adapter &a);

// The adapter's layout, in layout order.
std::vector<FlashRegion> flashLayout(const Adapter &a);
// The size of one region; false when the layout has no such code.
bool regionSize(const Adapter &a, uint32_t code, uint32_t &size);

// Reads the whole region (`size` bytes, from the layout). False when the
// fleet's contents for it cannot be used (file unreadable, longer than the
// region); the reason went to stderr.
// The region's bytes, or only its first `head` bytes: a given region is still
// checked against the whole size, and the first bytes of default contents
// are those of the whole region's (their tables are built whole, a table
// the head does not reach not at all).
bool readRegion(const Adapter &a, uint32_t code, uint32_t size, std::vector<uint8_t> &out,
                uint32_t head = UINT32_MAX);
// The same into the caller's buffer: its first `n` bytes (at most `size`)
// take the region's first bytes, and nothing else is built. A failed read
// leaves the buffer as it was.
bool readRegion(const Adapter &a, uint32_t code, uint32_t size, uint8_t *out, uint32_t n);
// The same as a port reads it: the regions of a converged adapter's default
// layout that keep the PCI VPD its FC functions report (the FC VPD, 0x14,
// and its copy, 0x16) hold that VPD (fleetVpd, vpd_image.h) until written,
// the rest of them erased.
bool readRegion(const PortView &v, uint32_t code, uint32_t size, uint8_t *out, uint32_t n);
bool readRegion(const PortView &v, uint32_t code, uint32_t size, std::vector<uint8_t> &out);
// Whether the region is one of those.
bool fcVpdRegion(const Adapter &a, uint32_t code);
// Whether a region holds what was written to it or what the fleet gives it,
// rather than its default contents.
bool regionGiven(const Adapter &a, uint32_t code);
// Stores the whole region atomically.
bool writeRegion(const Adapter &a, uint32_t code, const std::vector<uint8_t> &data);
bool writeRegion(const Adapter &a, uint32_t code, const uint8_t *data, size_t size);

// Parses a `flash_layout` value ("code:size, ..."); false on a bad one.
bool parseFlashLayout(const std::string &text, std::vector<FlashRegion> &out, std::string &why);
// A region key's code: "region.<code>" (file false) or "region.<code>.file".
bool regionKeyCode(const std::string &key, uint32_t &code, bool &file);
// Whether a key starts as a region key does ("region."): a key that does not
// is none, without a copy of it.
inline bool isRegionKey(std::string_view key) {
  return key.size() > 7 && __builtin_memcmp(key.data(), "region.", 7) == 0;
}

// The name a fault script gives a call on one region: "<call>@0x<code>"
// (lower-case hex without leading zeros).
std::string regionCallName(const char *call, uint32_t code);

}  // namespace zarudevo
