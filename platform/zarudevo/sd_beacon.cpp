// Switching a port's beacon: the port's `beacon` key keeps the state, so
// SDGetBeaconControl in any later process reads back what was switched.
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

// Choices of the `beacon` key, in the key table's order.
enum : uint64_t { kBeaconOff = 0, kBeaconOn = 1, kBeaconUnsupported = 2 };

}  // namespace

extern "C" uint32_t SDUpdateBeaconControl(uint32_t handle, uint32_t word) {
  return runPortCallWrite(handle, "SDUpdateBeaconControl", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (viewPort(fleet, ref).number("beacon", kBeaconOff) == kBeaconUnsupported) return SD_STATUS_NOT_SUPPORTED;
    if (word != SD_BEACON_ON && word != SD_BEACON_OFF) return SD_STATUS_INVALID_PARAMETER;
    Port &port = fleet.adapters[ref.adapter].ports[ref.port];
    if (!setValue(port.section, "beacon", word == SD_BEACON_ON ? "on" : "off")) return SD_STATUS_GENERAL_FAILURE;
    // A port made for an adapter without [port] sections is written out
    // from now on, so that its state is kept.
    port.implicit = false;
    changed = true;
    return SD_STATUS_OK;
  });
}
