// Who an ELS ECHO of a port reaches: a logged-in remote port by its port
// name, node name or port id, or the fabric controller (FF FF FD) of an
// online port in a fabric.
#pragma once

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/zarudevo.h"

namespace zarudevo {
bool echoReachable(const PortView &v, const SdElsAddress &to);
}  // namespace zarudevo
