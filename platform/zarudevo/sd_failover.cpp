// The failover driver's gateway: handle check, the instance's capability
// word, and the driver's answers to the failover commands (system
// parameters, driver version, LUN masks, target data and paths of the
// port's logged-in targets). Writes are accepted and not kept.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

const Target *targetByName(const PortView &v, const uint8_t *name, uint16_t kind) {
  if (kind == 2 && v.index) {
    auto it = v.index->byWwpn.find(wwnKey(name));
    return it == v.index->byWwpn.end() ? nullptr : it->second;
  }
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

// Bytes of the reply to a read command (0: the command has none).
uint32_t replySize(uint32_t command) {
  switch (command) {
    case SD_FO_GET_SYS_PARAMS: return 64;
    case SD_FO_GET_DRIVER_VERSION: return 100;
    case SD_FO_GET_LUN_DATA: return SD_FO_LUN_DATA_SIZE;
    case SD_FO_GET_TARGET_DATA: return SD_FO_TARGET_DATA_SIZE;
    case SD_FO_GET_PATHS: return SD_FO_PATH_REPLY_SIZE;
    default: return 0;
  }
}

// The port's logged-in targets as the failover driver lists them.
std::vector<const Target *> failoverTargets(const PortView &v) {
  std::vector<const Target *> targets = v.loggedIn();
  if (targets.size() > SD_FO_MAX_TARGETS) targets.resize(SD_FO_MAX_TARGETS);
  return targets;
}

// Writes the reply of a read command into `r` (replySize(command) bytes).
// The LUN data reply is written up to its last counted entry; the caller's
// bytes past it are left as they were.
void writeReply(const PortView &v, uint32_t instance, uint32_t command, const Target *pathTarget, uint8_t *r) {
  switch (command) {
    case SD_FO_GET_SYS_PARAMS: std::memset(r, 0, 64); break;
    case SD_FO_GET_DRIVER_VERSION: {
      std::memset(r, 0, 100);
      std::string text = v.adapter->section.text("driver_version", "10.02.00.0-1vmw");
      unsigned major = 0, minor = 0;
      sscanf(text.c_str(), "%u.%u", &major, &minor);
      r[0] = static_cast<uint8_t>(major);
      r[1] = static_cast<uint8_t>(major >> 8);
      r[2] = static_cast<uint8_t>(minor);
      std::memcpy(&r[4], text.data(), std::min<size_t>(text.size(), 31));
      break;
    }
    case SD_FO_GET_LUN_DATA: {
      std::vector<const Target *> targets = failoverTargets(v);
      std::memset(r, 0, 32);
      r[0] = 1;  // version
      r[2] = static_cast<uint8_t>(targets.size());
      r[3] = static_cast<uint8_t>(targets.size() >> 8);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r[32 + i * SD_FO_LUN_ENTRY_SIZE];
        std::memset(e, 0, SD_FO_LUN_ENTRY_SIZE);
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
      std::vector<const Target *> targets = failoverTargets(v);
      std::memset(r, 0, SD_FO_TARGET_DATA_SIZE);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r[i * SD_FO_TARGET_ENTRY_SIZE];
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
      std::memset(r, 0, SD_FO_PATH_REPLY_SIZE);
      r[40] = 1;  // paths known
      std::memset(&r[44], 0xFF, 4096);
      for (uint32_t n : lunNumbers(*pathTarget)) {
        if (n < 4096) r[44 + n] = 0;  // the one path
      }
      uint8_t *path = &r[44 + 4096];
      path[4] = static_cast<uint8_t>(instance);
      targetWwpn(v, *pathTarget, path + 5);
      break;
    }
    default: break;
  }
}

// The driver's status word for a command, with its reply written into `out`.
uint32_t answer(const PortView &v, uint32_t instance, uint32_t command, const uint8_t *in, uint32_t inSize,
                uint8_t *out, uint32_t outSize) {
  const Target *pathTarget = nullptr;
  switch (command) {
    case SD_FO_GET_PATHS:
      if (!in || inSize < 12) return 6;
      pathTarget = targetByName(v, in + 2, static_cast<uint16_t>(in[10] | in[11] << 8));
      if (!pathTarget) return 6;
      break;
    case SD_FO_GET_SYS_PARAMS:
    case SD_FO_GET_DRIVER_VERSION:
    case SD_FO_GET_LUN_DATA:
    case SD_FO_GET_TARGET_DATA:
    case SD_FO_SET_SYS_PARAMS:
    case SD_FO_SET_CURRENT_PATH:
    case SD_FO_GET_STATISTICS:
    case SD_FO_RESET_STATISTICS:
    case SD_FO_SET_LUN_DATA:
    case SD_FO_SET_TARGET_DATA: break;
    default: return SD_FO_DRV_NOT_SUPPORTED;
  }
  uint32_t size = replySize(command);
  if (size == 0) return SD_FO_DRV_OK;
  if (outSize < size) return SD_FO_DRV_BUFFER_TOO_SMALL;
  writeReply(v, instance, command, pathTarget, out);
  return SD_FO_DRV_OK;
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
    *driverStatus = answer(v, handle - kHandleBase, command, static_cast<const uint8_t *>(in), inSize,
                           static_cast<uint8_t *>(out), outSize);
    if (detailStatus) *detailStatus = 0;
    return SD_STATUS_OK;
  });
}
