// The fabric's answers to CT requests, shared by the adapter library's CT
// pass-through and the HBA API face.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// The response to one CT request of a port logged in to a fabric (CT
// header first; the request is at least 16 bytes).
std::vector<uint8_t> ctAnswer(const PortView &v, const uint8_t *req, uint32_t reqLen);

// The fabric ping, trace route and name server answers; false when the
// request is none of them.
bool ctFabricAnswer(const PortView &v, const uint8_t *req, uint32_t reqLen, std::vector<uint8_t> &r);

}  // namespace zarudevo
