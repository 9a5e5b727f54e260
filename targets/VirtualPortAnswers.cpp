// The virtual ports of a physical port as the adapter list of core/ asks for
// them (core/CoreHooks.h).
#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "targets/VirtualPorts.h"

namespace {

// The driver's virtual port of the slot, copied out of its record; the record
// is freed again at once.
int PortOfSlot(uint32_t instance, uint32_t slot, uint8_t *wwpn, uint32_t *vpId) {
  VPORT_INFO *v = FindVPortByVPortID(instance, slot);
  int found = v ? 1 : 0;
  if (v) {
    memcpy(wwpn, v->PortWWN, 8);
    *vpId = v->vp_id;
    CoreFree(v);
  }
  g_ptrVirtualPortInfoStruct = nullptr;
  return found;
}

constexpr CoreVirtualPortAnswers kAnswers = {GetDeviceMaxVportsSupportQOS, FindVMwareVirtualPorts, PortOfSlot,
                                             PercentageToSpeed};
const bool kVirtualPortsHooked = (CoreSetVirtualPortAnswers(&kAnswers), true);

}  // namespace
