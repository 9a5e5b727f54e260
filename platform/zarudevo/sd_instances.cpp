// The adapter instance table: one record per port of the simulated host,
// with the driver instance's name, host number, capability and flags as the
// fleet gives them. Filled when the library is loaded and again at the
// process's first open (the first after a test emptied it); the open handle
// of each instance is kept in its record.
#include <cstring>
#include <mutex>

#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" {
SdInstanceRecord api_priv_data[SD_INSTANCE_RECORDS];
}

namespace zarudevo {

namespace {
std::mutex gTableMutex;
bool gFilled = false;

void fillRecord(SdInstanceRecord &r, const PortView &v, uint32_t instance) {
  std::memset(&r, 0, sizeof r);
  r.InUse = 1;
  copyText(r.DriverName, sizeof r.DriverName, v.text("driver_name", SD_DEFAULT_DRIVER_NAME));
  r.IoctlDescriptor = 0x100 + instance;
  r.HostNumber = static_cast<uint16_t>(v.number("host_number", instance));
  r.Capability = v.number("failover", 0) == 1 ? 1u : 0u;
  v.wwpn(r.WWPN);
  r.Flags = static_cast<uint32_t>(v.number("instance_flags", SD_INSTANCE_FLAGS_DEFAULT));
}

void fillTable(const Fleet &fleet) {
  std::memset(api_priv_data, 0, sizeof api_priv_data);
  std::vector<PortRef> all = instances(fleet);
  for (size_t i = 0; i < all.size() && i + 1 < SD_INSTANCE_RECORDS; ++i) {
    fillRecord(api_priv_data[i], viewPort(fleet, all[i]), static_cast<uint32_t>(i));
  }
}
}  // namespace

void instanceTableLoaded(const Fleet &fleet) {
  std::lock_guard<std::mutex> g(gTableMutex);
  fillTable(fleet);
}

void instanceTableOpened(const Fleet &fleet, uint32_t instance, uint32_t handle) {
  std::lock_guard<std::mutex> g(gTableMutex);
  // Filled again from the fleet the first open sees (the one the load saw,
  // unless the environment named another host since).
  if (!gFilled) fillTable(fleet);
  gFilled = true;
  if (instance + 1 < SD_INSTANCE_RECORDS) api_priv_data[instance].Handle = handle;
}

void instanceTableClosed(uint32_t handle) {
  std::lock_guard<std::mutex> g(gTableMutex);
  for (SdInstanceRecord &r : api_priv_data) {
    if (r.Handle == handle) r.Handle = 0;
  }
}

namespace testhooks {
void forgetInstanceTable() {
  std::lock_guard<std::mutex> g(gTableMutex);
  std::memset(api_priv_data, 0, sizeof api_priv_data);
  gFilled = false;
}
}  // namespace testhooks

}  // namespace zarudevo

extern "C" uint32_t zdapi_get_api_inst_by_handle(uint32_t handle, uint32_t *instance) {
  if (!instance || !handleOpen(handle)) return SD_STATUS_INVALID_HANDLE;
  *instance = handle - kHandleBase;
  return SD_STATUS_OK;
}
