// Congestion management: the port property's congestion members, the SCMR
// counters of a port (`scmr_statistics`) and of its targets (the same key in
// [target]), the first-generation target counters (the target's
// `statistics` words), and SDSendSCMMgmt's clear commands and the driver's
// profile (kept as `scm_profile_control` and `scm_profile_policy`; until
// set, NVRAM variables 138 and 141). Changes are written back, so they hold
// for later processes.
#include "platform/zarudevo/sd_scm.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/nvram_image.h"
#include "platform/zarudevo/nvram_vars.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/scsi_model.h"

using namespace zarudevo;

namespace {

constexpr uint8_t kClearFirstGeneration = 1, kClearScmr = 2, kClearBoth = 3, kSetProfile = 4, kReadProfile = 8;
// NVRAM variables of the profile the driver starts with.
constexpr uint32_t kProfileControlVar = 138, kProfilePolicyVar = 141;
// Port statistics words of the first generation: the link counters and the
// 64-bit congestion alarm and warning counts.
constexpr size_t kFirstGenerationWords[] = {6, 7, 8, 9, 10, 11, 22, 23, 24, 25};
constexpr size_t kStatisticsWords = sizeof(HbaDeviceStatistics) / 4;

void put(uint8_t *base, size_t offset, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) base[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The counters of a comma list (missing ones 0).
void counters(const Value *value, uint64_t *out) {
  std::memset(out, 0, SD_SCMR_STATS_COUNT * sizeof *out);
  if (!value) return;
  const char *p = value->text.c_str();
  for (size_t i = 0; i < SD_SCMR_STATS_COUNT && *p; ++i) {
    char *end = nullptr;
    out[i] = std::strtoull(p, &end, 0);
    p = std::strchr(end, ',');
    if (!p) break;
    ++p;
  }
}

const Target *findTarget(const PortView &v, const SdScsiAddress *address) {
  for (const Target *t : v.loggedIn()) {
    uint8_t wwpn[8];
    targetWwpn(v, *t, wwpn);
    if (std::memcmp(wwpn, address->Address, 8) == 0) return t;
  }
  return nullptr;
}

std::string zeros(size_t n) {
  std::string list;
  for (size_t i = 0; i < n; ++i) list += i ? ",0" : "0";
  return list;
}

void clearFirstGeneration(const PortView &v, Section &port) {
  std::vector<uint32_t> words(kStatisticsWords, 0);
  if (const Value *s = v.get("statistics"))
    for (size_t i = 0; i < s->list.size() && i < kStatisticsWords; ++i) words[i] = s->list[i];
  for (size_t w : kFirstGenerationWords) words[w] = 0;
  std::string list;
  for (size_t i = 0; i < kStatisticsWords; ++i) list += (i ? "," : "") + std::to_string(words[i]);
  setValue(port, "statistics", list);
}

}  // namespace

namespace zarudevo {

void fillCongestionMembers(const PortView &v, HbaDevicePortProperty *p) {
  static const struct {
    const char *key;
    size_t offset, width;
  } kMembers[] = {
      {"scm_current_events", 84, 2},
      {"scm_link_integrity_event_type", 86, 2},
      {"scm_link_integrity_event_threshold", 88, 4},
      {"scm_delivery_notification", 92, 2},
      {"scm_congestion_event_type", 94, 2},
      {"scm_congestion_event_period", 96, 4},
      {"scm_congestion_severity", 100, 1},
      {"scm_fabric_connection_flags", 101, 1},
      {"scm_current_state", 102, 1},
      {"scm_virtual_lane_state", 103, 1},
      {"scm_seconds_since_last_event", 104, 4},
      {"scm_link_integrity_events", 108, 1},
      {"scm_delivery_notification_events", 109, 1},
      {"scm_io_throttling_state", 110, 1},
  };
  uint8_t *base = reinterpret_cast<uint8_t *>(p);
  for (const auto &m : kMembers) put(base, m.offset, v.number(m.key, 0), m.width);
}

}  // namespace zarudevo

extern "C" uint32_t SDGetSCMStatistics(uint32_t handle, uint32_t, uint64_t *out) {
  if (!out) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetSCMStatistics", [&](const PortView &v) {
    counters(v.get("scmr_statistics"), out);
    return SD_STATUS_OK;
  });
}

namespace {

// The frame of the per-target reads: the logged-in target of the address
// (its own fault script first) answers through read.
uint32_t runTargetRead(uint32_t handle, const char *call, const SdScsiAddress *address,
                       CallRef<void(const Target &)> read) {
  return runPortCallWrite(handle, call, [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (address->AddressType != SD_ADDRESS_PORT_WWN) return SD_STATUS_INVALID_PARAMETER;
    PortView v = viewPort(fleet, ref);
    const Target *t = findTarget(v, address);
    if (!t) return SD_STATUS_NO_SUCH_TARGET;
    FaultHit f = takeScsiFault(fleet, ref, t, 0, nullptr, call, &changed);
    if (f.hit) return f.status;
    read(*t);
    return SD_STATUS_OK;
  });
}

}  // namespace

extern "C" uint32_t SDGetPortSCMStatisticsFC(uint32_t handle, uint32_t, const SdScsiAddress *address, uint64_t *out) {
  if (!address || !out) return SD_STATUS_INVALID_PARAMETER;
  return runTargetRead(handle, "SDGetPortSCMStatisticsFC", address,
                       [&](const Target &t) { counters(t.section.get("scmr_statistics"), out); });
}

extern "C" uint32_t SDGetPortSCMStatsFC(uint32_t handle, uint32_t, const SdScsiAddress *address, uint8_t *record) {
  if (!address || !record) return SD_STATUS_INVALID_PARAMETER;
  return runTargetRead(handle, "SDGetPortSCMStatsFC", address, [&](const Target &t) {
    std::memset(record, 0, SD_SCM_TARGET_STATS_SIZE);
    if (const Value *s = t.section.get("statistics"))
      for (size_t i = 0; i < s->list.size() && i < SD_SCM_TARGET_STATS_SIZE / 4; ++i) put(record, 4 * i, s->list[i], 4);
  });
}

extern "C" uint32_t SDSendSCMMgmt(uint32_t handle, uint32_t, uint8_t *request) {
  if (!request) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDSendSCMMgmt", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    const uint8_t command = request[0];
    Section &section = fleet.adapters[ref.adapter].ports[ref.port].section;
    if (command == kReadProfile) {
      PortView v = viewPort(fleet, ref);
      if (v.get("scm_profile_control")) {
        request[1] = static_cast<uint8_t>(v.number("scm_profile_control", 0));
        request[2] = static_cast<uint8_t>(v.number("scm_profile_policy", 0));
      } else {
        std::vector<uint8_t> image = portNvram(v, SD_NVRAM_CURRENT);
        const uint32_t size = static_cast<uint32_t>(image.size());
        request[1] = static_cast<uint8_t>(nvramGetVar(image.data(), size, kProfileControlVar));
        request[2] = static_cast<uint8_t>(nvramGetVar(image.data(), size, kProfilePolicyVar));
      }
      return SD_STATUS_OK;
    }
    if (command == kSetProfile) {
      setValue(section, "scm_profile_control", std::to_string(request[1]));
      setValue(section, "scm_profile_policy", std::to_string(request[2]));
      changed = true;
      return SD_STATUS_OK;
    }
    if (command != kClearFirstGeneration && command != kClearScmr && command != kClearBoth)
      return SD_STATUS_NOT_SUPPORTED;
    Port &port = fleet.adapters[ref.adapter].ports[ref.port];
    PortView v = viewPort(fleet, ref);
    std::vector<Target *> targets;
    for (const Target *t : v.loggedIn()) targets.push_back(const_cast<Target *>(t));
    if (command != kClearScmr) {
      clearFirstGeneration(v, port.section);
      for (Target *t : targets) setValue(t->section, "statistics", "0");
    }
    if (command != kClearFirstGeneration) {
      setValue(port.section, "scmr_statistics", zeros(SD_SCMR_STATS_COUNT));
      for (Target *t : targets) setValue(t->section, "scmr_statistics", zeros(SD_SCMR_STATS_COUNT));
    }
    changed = true;
    return SD_STATUS_OK;
  });
}
