// The failover driver's gateway: handle check, the instance's capability
// word, and the driver's answers to the failover commands (system
// parameters, driver version, LUN masks, target data and paths of the
// port's logged-in targets). What the writers send (system parameters,
// current path, load-balancing record, LUN masks, control bytes) is kept
// per port in the state directory and answered by the readers. The records
// take the small layouts when the first instance lacks the large-layout
// switch.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

const Target *targetByName(const PortView &v, const uint8_t *name, uint16_t kind) {
  if (kind == 2 && v.index) return v.index->byWwpn(wwnKey(name));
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

// The driver's record layouts.
struct Layout {
  uint32_t lunBytes, targetEntry, pathLuns;
  uint32_t lunEntry() const { return 32 + lunBytes; }
  uint32_t lunData() const { return 32 + SD_FO_MAX_TARGETS * lunEntry(); }
  uint32_t targetData() const { return SD_FO_MAX_TARGETS * targetEntry; }
  uint32_t pathReply() const { return 44 + pathLuns + 256 * 28 + 16; }
};

Layout layout() {
  if (api_priv_data[0].Flags & SD_INSTANCE_FLAG_LARGE_LAYOUT) return {4096, SD_FO_TARGET_ENTRY_SIZE, 4096};
  return {2048, 68, 256};
}

constexpr uint32_t kSysParamsSize = 64;
constexpr uint32_t kLbRecordSize = 6176;
constexpr uint32_t kRequestHeader = 32;

// What the writers sent to the port's driver.
struct DriverStore {
  std::vector<uint8_t> sysParams;    // 64 bytes when set
  std::vector<uint8_t> currentPath;  // the last path request
  std::vector<uint8_t> lbRecord;     // 6176 bytes when set
  bool lunsSet = false;              // LUN data written
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> luns;  // port name, 4096 LUN bytes
  bool targetsSet = false;
  std::vector<std::pair<uint64_t, uint8_t>> controls;  // port name, control byte
};

uint64_t nameKey(const uint8_t *b) {
  uint64_t k = 0;
  std::memcpy(&k, b, 8);
  return k;
}

std::string storeName(const PortView &v) {
  return "failover." + v.adapter->name + "." + std::to_string(v.port->index);
}

void putBytes(std::vector<uint8_t> &out, const std::vector<uint8_t> &b) {
  uint32_t n = static_cast<uint32_t>(b.size());
  out.insert(out.end(), reinterpret_cast<uint8_t *>(&n), reinterpret_cast<uint8_t *>(&n) + 4);
  out.insert(out.end(), b.begin(), b.end());
}

bool getBytes(const std::vector<uint8_t> &in, size_t &at, std::vector<uint8_t> &b, size_t limit) {
  uint32_t n = 0;
  if (in.size() - at < 4) return false;
  std::memcpy(&n, &in[at], 4);
  at += 4;
  if (n > limit || in.size() - at < n) return false;
  b.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + n));
  at += n;
  return true;
}

// The port's kept state; empty when nothing was written (or the file is damaged).
DriverStore loadStore(const PortView &v) {
  DriverStore s;
  std::vector<uint8_t> blob;
  if (!readBlob(storeName(v), blob)) return s;
  size_t at = 0;
  std::vector<uint8_t> luns, controls;
  if (!getBytes(blob, at, s.sysParams, kSysParamsSize) || !getBytes(blob, at, s.currentPath, kRequestHeader) ||
      !getBytes(blob, at, s.lbRecord, kLbRecordSize) || !getBytes(blob, at, luns, (SD_FO_MAX_TARGETS + 1) * 4105) ||
      !getBytes(blob, at, controls, (SD_FO_MAX_TARGETS + 1) * 10)) {
    return DriverStore();
  }
  for (size_t i = 0; i + 4105 <= luns.size(); i += 4105) {
    s.lunsSet = true;
    if (luns[i] == 0) continue;  // the written list's marker entry
    s.luns.emplace_back(nameKey(&luns[i + 1]), std::vector<uint8_t>(luns.begin() + static_cast<std::ptrdiff_t>(i + 9),
                                                                    luns.begin() + static_cast<std::ptrdiff_t>(i + 4105)));
  }
  for (size_t i = 0; i + 10 <= controls.size(); i += 10) {
    s.targetsSet = true;
    if (controls[i] == 0) continue;
    s.controls.emplace_back(nameKey(&controls[i + 1]), controls[i + 9]);
  }
  return s;
}

bool saveStore(const PortView &v, const DriverStore &s) {
  std::vector<uint8_t> blob, luns, controls;
  if (s.lunsSet) luns.resize(4105, 0);  // marker: a list was written
  for (const auto &e : s.luns) {
    luns.push_back(1);
    const uint8_t *k = reinterpret_cast<const uint8_t *>(&e.first);
    luns.insert(luns.end(), k, k + 8);
    luns.insert(luns.end(), e.second.begin(), e.second.end());
  }
  if (s.targetsSet) controls.resize(10, 0);
  for (const auto &e : s.controls) {
    controls.push_back(1);
    const uint8_t *k = reinterpret_cast<const uint8_t *>(&e.first);
    controls.insert(controls.end(), k, k + 8);
    controls.push_back(e.second);
  }
  putBytes(blob, s.sysParams);
  putBytes(blob, s.currentPath);
  putBytes(blob, s.lbRecord);
  putBytes(blob, luns);
  putBytes(blob, controls);
  return writeBlob(storeName(v), blob);
}

// Bytes of the reply to a read command (0: the command has none).
uint32_t replySize(uint32_t command, const Layout &lay) {
  switch (command) {
    case SD_FO_GET_SYS_PARAMS: return kSysParamsSize;
    case SD_FO_GET_DRIVER_VERSION: return 100;
    case SD_FO_GET_LUN_DATA: return lay.lunData();
    case SD_FO_GET_TARGET_DATA: return lay.targetData();
    case SD_FO_GET_PATHS: return lay.pathReply();
    case SD_FO_GET_LB_POLICY: return kLbRecordSize;
    default: return 0;
  }
}

// Bytes a write command's request must have (0: any).
uint32_t requestSize(uint32_t command, const Layout &lay) {
  switch (command) {
    case SD_FO_SET_SYS_PARAMS: return kSysParamsSize;
    case SD_FO_SET_CURRENT_PATH: return kRequestHeader;
    case SD_FO_SET_LUN_DATA: return kRequestHeader + lay.lunData();
    case SD_FO_SET_TARGET_DATA: return kRequestHeader + lay.targetData();
    case SD_FO_SET_LB_POLICY: return kLbRecordSize;
    default: return 0;
  }
}

// Keeps what a write command sent.
bool keepWrite(const PortView &v, uint32_t command, const uint8_t *in, const Layout &lay) {
  DriverStore s = loadStore(v);
  switch (command) {
    case SD_FO_SET_SYS_PARAMS: s.sysParams.assign(in, in + kSysParamsSize); break;
    case SD_FO_SET_CURRENT_PATH: s.currentPath.assign(in, in + kRequestHeader); break;
    case SD_FO_SET_LB_POLICY: s.lbRecord.assign(in, in + kLbRecordSize); break;
    case SD_FO_SET_LUN_DATA: {
      s.lunsSet = true;
      s.luns.clear();
      const uint8_t *list = in + kRequestHeader;
      for (uint32_t i = 0; i < SD_FO_MAX_TARGETS; ++i) {
        const uint8_t *e = list + 32 + i * lay.lunEntry();
        bool named = false;
        for (int b = 8; b < 16; ++b) named = named || e[b];
        if (!named) continue;
        std::vector<uint8_t> bytes(4096, 0);
        std::memcpy(bytes.data(), e + 32, lay.lunBytes);
        s.luns.emplace_back(nameKey(e + 8), std::move(bytes));
      }
      break;
    }
    case SD_FO_SET_TARGET_DATA: {
      s.targetsSet = true;
      s.controls.clear();
      const uint8_t *list = in + kRequestHeader;
      for (uint32_t i = 0; i < SD_FO_MAX_TARGETS; ++i) {
        const uint8_t *e = list + i * lay.targetEntry;
        bool named = false;
        for (int b = 24; b < 32; ++b) named = named || e[b];
        if (named) s.controls.emplace_back(nameKey(e + 24), e[19]);
      }
      break;
    }
    default: return true;
  }
  return saveStore(v, s);
}

// The port's logged-in targets as the failover driver lists them.
std::vector<const Target *> failoverTargets(const PortView &v) {
  std::vector<const Target *> targets = v.loggedIn();
  if (targets.size() > SD_FO_MAX_TARGETS) targets.resize(SD_FO_MAX_TARGETS);
  return targets;
}

// Zeroes `size` bytes at `p`, writing only the pages that are not zero
// already. The library keeps its reply buffers between calls, and most of a
// reply is unused entries: what is zero stays as it is, so pages that were
// never written stay unwritten (and a page is compared whole).
void clearToZero(uint8_t *p, size_t size) {
  constexpr size_t kPage = 4096;
  static const uint8_t kZero[kPage] = {};
  for (size_t at = 0; at < size;) {
    const size_t n = std::min(kPage - (reinterpret_cast<uintptr_t>(p + at) % kPage), size - at);
    if (std::memcmp(p + at, kZero, n) != 0) std::memset(p + at, 0, n);
    at += n;
  }
}

// Writes the reply of a read command into `r` (replySize(command) bytes).
// The LUN data reply is written up to its last counted entry; the caller's
// bytes past it are left as they were.
void writeReply(const PortView &v, uint32_t instance, uint32_t command, const Target *pathTarget, uint8_t *r,
                const Layout &lay) {
  switch (command) {
    case SD_FO_GET_SYS_PARAMS: {
      DriverStore s = loadStore(v);
      std::memset(r, 0, kSysParamsSize);
      if (s.sysParams.size() == kSysParamsSize) std::memcpy(r, s.sysParams.data(), kSysParamsSize);
      break;
    }
    case SD_FO_GET_LB_POLICY: {
      // The caller's buffer arrives pre-filled; a kept record answers from byte 2.
      DriverStore s = loadStore(v);
      if (s.lbRecord.size() == kLbRecordSize) std::memcpy(r + 2, s.lbRecord.data() + 2, kLbRecordSize - 2);
      break;
    }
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
      DriverStore s = loadStore(v);
      std::memset(r, 0, 32);
      r[0] = 1;  // version
      r[2] = static_cast<uint8_t>(targets.size());
      r[3] = static_cast<uint8_t>(targets.size() >> 8);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r[32 + i * lay.lunEntry()];
        // The header part; the LUN bytes after it are all written below.
        std::memset(e, 0, 32);
        targetWwnn(v, t, e);
        targetWwpn(v, t, e + 8);
        e[18] = static_cast<uint8_t>(targetId(t));
        e[19] = static_cast<uint8_t>(i);
        const std::vector<uint8_t> *kept = nullptr;
        for (const auto &k : s.luns) {
          if (k.first == nameKey(e + 8)) kept = &k.second;
        }
        if (kept) {
          std::memcpy(e + 32, kept->data(), lay.lunBytes);
          continue;
        }
        // Every LUN number starts enabled, whether the target presents it
        // now or later, until a mask is set.
        std::memset(e + 32, 0x80, lay.lunBytes);
        for (const Lun &l : t.luns) {
          // `selected` is yes (0) or no (1).
          if (l.number < lay.lunBytes && l.section.number("selected", 0) == 1) e[32 + l.number] = 0;
        }
      }
      break;
    }
    case SD_FO_GET_TARGET_DATA: {
      std::vector<const Target *> targets = failoverTargets(v);
      DriverStore s = loadStore(v);
      // Every entry is answered: the unused ones are zero, each used one is
      // cleared as it is filled below.
      clearToZero(&r[targets.size() * lay.targetEntry], lay.targetData() - targets.size() * lay.targetEntry);
      for (size_t i = 0; i < targets.size(); ++i) {
        const Target &t = *targets[i];
        uint8_t *e = &r[i * lay.targetEntry];
        std::memset(e, 0, lay.targetEntry);
        targetWwnn(v, t, e + 8);
        targetPortId(v, t, e + 16);
        e[19] = static_cast<uint8_t>(t.section.number("multipath_control", 0));
        targetWwpn(v, t, e + 24);
        for (const auto &k : s.controls) {
          if (k.first == nameKey(e + 24)) e[19] = k.second;
        }
        e[34] = static_cast<uint8_t>(targetId(t));
        e[35] = static_cast<uint8_t>(i);
      }
      break;
    }
    case SD_FO_GET_PATHS: {
      // Zero but for the LUN map, which is filled whole.
      std::memset(r, 0, 44);
      std::memset(&r[44 + lay.pathLuns], 0, lay.pathReply() - 44 - lay.pathLuns);
      r[40] = 1;  // paths known
      std::memset(&r[44], 0xFF, lay.pathLuns);
      for (uint32_t n : lunNumbers(*pathTarget)) {
        if (n < lay.pathLuns) r[44 + n] = 0;  // the one path
      }
      uint8_t *path = &r[44 + lay.pathLuns];
      path[4] = static_cast<uint8_t>(instance);
      targetWwpn(v, *pathTarget, path + 5);
      break;
    }
    default: break;
  }
}

constexpr uint32_t kDrvBadRequest = 6;  // the driver's "invalid request"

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
    case SD_FO_SET_TARGET_DATA:
    case SD_FO_GET_LB_POLICY:
    case SD_FO_SET_LB_POLICY: break;
    default: return SD_FO_DRV_NOT_SUPPORTED;
  }
  const Layout lay = layout();
  uint32_t need = requestSize(command, lay);
  if (need) {
    if (!in || inSize != need) return kDrvBadRequest;
    return keepWrite(v, command, in, lay) ? SD_FO_DRV_OK : kDrvBadRequest;
  }
  uint32_t size = replySize(command, lay);
  if (size == 0) return SD_FO_DRV_OK;
  if (outSize < size) return SD_FO_DRV_BUFFER_TOO_SMALL;
  writeReply(v, instance, command, pathTarget, out, lay);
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
  // The fault script is consulted here: a driver-status fault is a delivered
  // command whose driver answers the scripted words.
  return runPortCallWrite(handle, "zdapi_failover_command.delivered", [&](Fleet &fleet, const PortRef &ref,
                                                                          bool &changed) {
    FaultHit hit = takeFault(fleet, ref, "zdapi_failover_command", &changed);
    if (hit.hit && !hit.driver) return hit.status;
    if (detailStatus) *detailStatus = 0;
    if (hit.hit) {
      *driverStatus = hit.status;
      if (detailStatus) *detailStatus = hit.detail;
      return SD_STATUS_OK;
    }
    PortRef r2;
    PortView v;
    if (!handlePort(fleet, handle, r2, v)) return SD_STATUS_INVALID_HANDLE;
    *driverStatus = answer(v, handle - kHandleBase, command, static_cast<const uint8_t *>(in), inSize,
                           static_cast<uint8_t *>(out), outSize);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSwapTargetDevice(uint32_t handle, const uint8_t *oldRecord, const uint8_t *newRecord) {
  if (!oldRecord || !newRecord) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDSwapTargetDevice", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    PortView v = viewPort(fleet, ref);
    Port &port = fleet.adapters[ref.adapter].ports[ref.port];
    Target *found[2] = {nullptr, nullptr};
    const uint8_t *names[2] = {oldRecord + 8, newRecord + 8};
    for (Target &t : port.targets) {
      uint8_t w[8];
      targetWwpn(v, t, w);
      for (int k = 0; k < 2; ++k) {
        if (!found[k] && std::memcmp(w, names[k], 8) == 0) found[k] = &t;
      }
    }
    if (!found[0] || !found[1] || found[0] == found[1]) return SD_STATUS_INVALID_PARAMETER;
    // The successor takes the old target's place (its target id) and back.
    uint16_t ids[2] = {targetId(*found[0]), targetId(*found[1])};
    setValue(found[0]->section, "target_id", std::to_string(ids[1]));
    setValue(found[1]->section, "target_id", std::to_string(ids[0]));
    changed = true;
    return SD_STATUS_OK;
  });
}
