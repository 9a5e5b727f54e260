// The adapter library's instance table as the failover code reads it, and
// whether a driver keeps its persistent data in the new configuration store.
#include "targets/FoRecords.h"

#include <cstring>

#include "targets/Failover.h"

static_assert(sizeof(FoLunDataList) == kFoLunDataListSize, "LUN data list of the failover read side");
static_assert(sizeof(FoPortSummaryList) == kFoTargetDataListSize, "port summary of the failover read side");

bool FoAllZero(const uint8_t *bytes, size_t n) {
  // Eight bytes at a time (a name, the common case, in one step).
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    if (word) return false;
  }
  for (; i < n; ++i) {
    if (bytes[i]) return false;
  }
  return true;
}

const SdInstanceRecord *FoInstance(uint32_t instance) {
  if (instance >= kFoInstanceScan || !api_priv_data[instance].InUse) return nullptr;
  return &api_priv_data[instance];
}

uint32_t FoLibrarySwitches() { return api_priv_data[0].Flags; }

bool FoDriverNameValid(const char *name) {
  if (!name) return false;
  size_t n = 0;
  for (; name[n]; ++n) {
    char c = name[n];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok || n >= 15) return false;
  }
  return n > 0;
}

bool FoInstanceDriverName(uint32_t instance, char (&out)[16]) {
  const SdInstanceRecord *r = FoInstance(instance);
  if (!r) return false;
  memcpy(out, r->DriverName, sizeof out);
  out[15] = 0;
  return FoDriverNameValid(out);
}

extern "C" {

uint32_t zdapi_hba_support_new_cfg_store(uint32_t handle) {
  uint32_t instance = 0;
  if (zdapi_get_api_inst_by_handle(handle, &instance) != 0 || instance >= SD_INSTANCE_RECORDS) return 0;
  return (api_priv_data[instance].Flags & SD_INSTANCE_FLAG_NEW_STORE) ? 1 : 0;
}

uint32_t zdapi_drvr_support_new_cfg_store(const char *driverName, uint8_t *found) {
  if (found) *found = 0;
  if (!driverName) return 0;
  for (uint32_t i = 0; i < kFoInstanceScan && api_priv_data[i].InUse; ++i) {
    const SdInstanceRecord &r = api_priv_data[i];
    if (strncmp(r.DriverName, driverName, sizeof r.DriverName) != 0) continue;
    if (found) *found = 1;
    if (r.Handle) return zdapi_hba_support_new_cfg_store(r.Handle);
    uint32_t handle = 0;
    if (SDOpenDevice(i, &handle) != 0) continue;
    uint32_t result = zdapi_hba_support_new_cfg_store(handle);
    SDCloseDevice(handle);
    return result;
  }
  return 0;
}

}  // extern "C"
