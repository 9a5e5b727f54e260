// The transceiver module plugged into a port: its 512-byte memory (page A0h
// in bytes 0-255, page A2h in bytes 256-511) from the port's `sfp` key, or a
// built SFP+ module for the port's top speed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// The module's memory, always 512 bytes; false (and zeros) with no module
// (`sfp = none`).
bool sfpModuleImage(const PortView &port, std::vector<uint8_t> &image);

}  // namespace zarudevo
