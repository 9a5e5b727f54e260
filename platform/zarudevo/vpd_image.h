// The PCI VPD a port reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// The VPD the fleet gives the port's adapter (`vpd`), else one made from its
// keys (model, serial number, maker, the version keywords).
std::vector<uint8_t> fleetVpd(const PortView &v);

// The length of the VPD image at the start of the bytes, through its end
// tag; 0 when they begin with no identifier string or hold no end tag.
size_t vpdLength(const uint8_t *bytes, size_t n);

}  // namespace zarudevo
