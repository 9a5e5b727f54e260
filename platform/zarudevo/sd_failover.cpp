// The failover driver's gateway: handle check, the instance's capability
// word, and the driver's answers to the failover commands (system
// parameters, driver version, LUN masks, target data and paths of the
// port's logged-in targets). Writes are accepted and not kept.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

struct Reply {
  uint32_t driverStatus = SD_FO_DRV_OK;
  std::vector<uint8_t> data;
};

const Target *targetByName(const PortView &v, const uint8_t *name, uint16_t kind) {
  for (const Target *t : v.loggedIn()) {
    uint8_t b[8];
    if (kind == 2) {
      targetWwpn(v, *t, b);
    } else {
      targetWwnn(v, *t, b);
    }
    if (std::memcmp(b, name, 8) == 0) return t;
  }
  return nullptr;
}

Reply answer(const PortView &v, uint32_t instance, uint32_t command, const uint8_t *in, uint32_t inSize) {
  Reply r;
  std::vector<const Target *> targets = v.loggedIn();
  if (targets.size() > SD_FO_MAX_TARGETS) targets.resize(SD_FO_MAX_TARGETS);
  switch (command) {
    case SD_FO_GET_SYS_PARAMS: r.data.assign(64, 0); break;
    case SD_FO_GET_DRIVER_VERSION: {
      r.data.assign(100, 0);
      std::string text = v.adapter->section.text("driver_version", "10.02.00.0-1vmw");
      unsigned major = 0, minor = 0;
      sscanf(text.c_str(), "%u.%u", &major, &minor);
      r.data[0] = static_cast<uint8_t>(major);
      r.data[1] = static_cast<uint8_t>(major >> 8);
      r.data[2] = static_cast<uint8_t>(minor);
      std::memcpy(&r.data[4], text.data(), std::min<size_t>(text.size(), 31));
      break;
    }
    case SD_FO_GET_LUN_DATA: {
      r.data.assign(SD_FO_LUN_DATA_SIZE, 0);
      r.data[0] = 1;  // version
      r.data[2] = static_cast<uint8_t>(targets.size());
      r.data[3] = static_cast<uint8_t>(targets.size() >> 8);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r.data[32 + i * SD_FO_LUN_ENTRY_SIZE];
        targetWwnn(v, t, e);
        targetWwpn(v, t, e + 8);
        e[18] = static_cast<uint8_t>(targetId(t));
        e[19] = static_cast<uint8_t>(i);
        for (uint32_t n : lunNumbers(t)) {
          if (n < 4096) e[32 + n] = 0x80;  // enabled in the driver's LUN mask
        }
      }
      break;
    }
    case SD_FO_GET_TARGET_DATA: {
      r.data.assign(SD_FO_TARGET_DATA_SIZE, 0);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r.data[i * SD_FO_TARGET_ENTRY_SIZE];
        targetWwnn(v, t, e + 8);
        targetPortId(v, t, e + 16);
        e[19] = static_cast<uint8_t>(t.section.number("multipath_control", 0));
        targetWwpn(v, t, e + 24);
        e[34] = static_cast<uint8_t>(targetId(t));
        e[35] = static_cast<uint8_t>(i);
      }
      break;
    }
    case SD_FO_GET_PATHS: {
      if (!in || inSize < 12) {
        r.driverStatus = 6;
        break;
      }
      uint16_t kind = static_cast<uint16_t>(in[10] | in[11] << 8);
      const Target *t = targetByName(v, in + 2, kind);
      if (!t) {
        r.driverStatus = 6;
        break;
      }
      r.data.assign(SD_FO_PATH_REPLY_SIZE, 0);
      r.data[40] = 1;  // paths known
      std::memset(&r.data[44], 0xFF, 4096);
      for (uint32_t n : lunNumbers(*t)) {
        if (n < 4096) r.data[44 + n] = 0;  // the one path
      }
      uint8_t *path = &r.data[44 + 4096];
      path[4] = static_cast<uint8_t>(instance);
      targetWwpn(v, *t, path + 5);
      break;
    }
    case SD_FO_SET_SYS_PARAMS:
    case SD_FO_SET_CURRENT_PATH:
    case SD_FO_GET_STATISTICS:
    case SD_FO_RESET_STATISTICS:
    case SD_FO_SET_LUN_DATA:
    case SD_FO_SET_TARGET_DATA: break;
    default: r.driverStatus = SD_FO_DRV_NOT_SUPPORTED; break;
  }
  return r;
}

}  // namespace

extern "C" uint32_t check_handle(uint32_t handle, uint16_t *instance) {
  if (!handleOpen(handle)) return SD_STATUS_INVALID_HANDLE;
  if (instance) *instance = static_cast<uint16_t>(handle - kHandleBase);
  return SD_STATUS_OK;
}

extern "C" uint32_t zdapi_instance_capability(uint32_t handle) {
  uint32_t word = 0;
  runPortCall(handle, "zdapi_instance_capability", [&](const PortView &v) {
    word = v.number("failover", 0) == 1 ? 1u : 0u;
    return SD_STATUS_OK;
  });
  return word;
}

extern "C" uint32_t zdapi_failover_command(uint32_t handle, uint32_t command, const void *in, uint32_t inSize,
                                           void *out, uint32_t outSize, uint32_t *driverStatus,
                                           uint32_t *detailStatus) {
  if (!driverStatus || (!out && outSize) || (!in && inSize)) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "zdapi_failover_command", [&](const PortView &v) {
    Reply r = answer(v, handle - kHandleBase, command, static_cast<const uint8_t *>(in), inSize);
    *driverStatus = r.driverStatus;
    if (detailStatus) *detailStatus = 0;
    if (r.driverStatus == SD_FO_DRV_OK && !r.data.empty()) {
      if (outSize < r.data.size()) {
        *driverStatus = SD_FO_DRV_BUFFER_TOO_SMALL;
      } else {
        std::memcpy(out, r.data.data(), r.data.size());
      }
    }
    return SD_STATUS_OK;
  });
}
