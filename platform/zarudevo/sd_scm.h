// The congestion-management members of a port's property (bytes 84-110).
#pragma once

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/zarudevo.h"

namespace zarudevo {
void fillCongestionMembers(const PortView &v, HbaDevicePortProperty *p);
}
