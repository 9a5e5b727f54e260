// Shared pieces of the per-target link speed, statistics and congestion
// namespaces.
#include "plugin/target/TargetCommandSupport.h"

#include <cstring>

#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/TraceLog.h"

namespace targetcmd {

namespace {
// Gives the per-target commands their common steps: the identity lines that open a text, the words
// for state bytes, the statistics request and the congestion check. Most helpers only read the
// device and target records, while ReadTargetStatistics and CheckCongestionTarget also call the
// library through portcfg::WithLibraryOutput. They return statuses and leave the display of errors
// to the caller.
constexpr size_t kDriverAttributesOffset = 52;
constexpr uint16_t kRequestByPortName = 2;
constexpr size_t kRequestSize = 12;
}  // namespace

const char kStrDriverNotSupported[] = "Failed, Driver/Firmware does not support this feature";
const char kStrHSCMReadError[] = "Failed, HSCM settings read error";

// Has to be the first call on a text, since its first line carries no indent while the rest have
// six blanks. The format pads each byte to two digits, so 5 prints as 05.
void IdentityLines(InfoText &out, const SDMTarget *t) {
  const uint8_t *n = sdm::NodeWwn(t), *p = sdm::PortWwn(t), *id = sdm::TgtPortId(t);
  out.Line("%s: %02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx\n", "Node Name", n[0], n[1], n[2], n[3], n[4],
           n[5], n[6], n[7]);
  out.Line("      %s: %02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx\n", "Port Name", p[0], p[1], p[2], p[3],
           p[4], p[5], p[6], p[7]);
  out.Line("      %s: %02hhx:%02hhx:%02hhx\n", "Port Id", id[0], id[1], id[2]);
  out.Line("      %s: %u\n", "Target Number", static_cast<unsigned>(sdm::TargetId(t)));
}

// Counts from zero, so the third target gives 2. A target not in the list gives the list's length,
// which is no valid position.
int TargetPosition(const CoreProtocolEntry *entry, const SDMTarget *target) {
  int position = 0;
  for (const SDMTarget *t = entry->Device.TargetList.head; t && t != target; t = t->next) ++position;
  return position;
}

uint32_t DriverAttributes(const ZDUAPISDMDevice &device) {
  return sdm::Get32(device.DeviceDriverProperty, kDriverAttributesOffset);
}

const char *CongestionStateWord(uint8_t state) {
  switch (state) {
    case 0: return "Healthy";
    case 1: return "Congested";
    default: return cstr::kUnknown;
  }
}

// The chip family decides before the state does. On a Dovo chip a state outside 1 to 3 reads
// "Non-Operational" only if the driver reports kDriverVirtualLanes, otherwise kNa.
const char *VirtualLaneWord(const ZDUAPISDMDevice &device, uint8_t state) {
  if (!IsDovoFamily(ChipPropertyOf(device.DeviceChipProperty))) return cstr::kNa;
  switch (state) {
    case 1: return "Slow";
    case 2: return "Normal";
    case 3: return "Fast";
    default: return (DriverAttributes(device) & kDriverVirtualLanes) ? "Non-Operational" : cstr::kNa;
  }
}

// State 1 gives kNone even when the driver reports kDriverIoThrottling; that bit matters only for
// states other than 1 and 2, where it turns kNone into kDisabled.
const char *IoThrottlingWord(const ZDUAPISDMDevice &device, uint8_t state) {
  const HbaDeviceChipProperty chip = ChipPropertyOf(device.DeviceChipProperty);
  if (!IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) return cstr::kNone;
  switch (state) {
    case 1: return cstr::kNone;
    case 2: return cstr::kActive;
    default: return (DriverAttributes(device) & kDriverIoThrottling) ? cstr::kDisabled : cstr::kNone;
  }
}

uint32_t ReadTargetStatistics(const char *className, const char *fn, const CoreProtocolEntry *entry,
                              const SDMTarget *target, uint8_t (&result)[kTargetStatsSize], bool *opened) {
  // The request is 12 bytes: a 16-bit selector at 0, the 8-byte port name at 2, and two bytes at
  // the end that stay zero.
  uint8_t request[kRequestSize] = {};
  memcpy(request, &kRequestByPortName, sizeof kRequestByPortName);
  memcpy(request + 2, sdm::PortWwn(target), 8);
  // sizeof gives the full record size because result is a reference to an array; with a plain
  // pointer parameter it would clear only a few bytes.
  memset(result, 0, sizeof result);
  uint32_t status = 0;
  *opened = portcfg::WithLibraryOutput(className, fn, "", [&] {
    status = ZDUAPI_GetPortStatisticsFC(entry->Device.DeviceHandle, 0, request, result);
  });
  return status;
}

// Copying avoids an unaligned or wrongly typed read of the byte buffer. The word is taken in host
// byte order, and offset may be at most kTargetStatsSize - 4.
uint32_t StatisticsWord(const uint8_t (&result)[kTargetStatsSize], size_t offset) {
  uint32_t v;
  memcpy(&v, result + offset, sizeof v);
  return v;
}

// Checks run from local data to the library call, so the feature query is made only for a
// supported chip, a capable driver and a physical port. The first failing check decides the
// status.
CmdStatus CheckCongestionTarget(const char *cls, const char *fn, ZDUAPISDMDevice *device, uint32_t requiredBits) {
  const HbaDeviceChipProperty chip = ChipPropertyOf(device->DeviceChipProperty);
  if (!IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) {
    TraceLogLevel(1, "%s::%s: SCM feature not supported for this adapter.", cls, fn);
    return CMD_NOT_SUPPORTED_ADAPTER;
  }
  // One matching bit is enough, so a caller may pass several bits as alternatives but cannot
  // demand them all.
  if ((DriverAttributes(*device) & requiredBits) == 0) {
    TraceLogLevel(1, "%s::%s: Driver/Firmware does not support SCM.", cls, fn);
    return kStatusDriverNotSupported;
  }
  if (portcfg::IsVirtualPort(*device)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", cls, fn);
    return CMD_NOT_SUPPORTED_VPORT;
  }
  uint8_t enabled = 0;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  if (!portcfg::WithLibraryOutput(cls, fn, "", [&] { e = ZDUAPI_IsHSCMFeatureEnabled(device, &enabled); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get HSCM feature failed err=%d", cls, fn, static_cast<int>(e));
    return CMD_READ_FAILED;
  }
  // A failed query has already returned CMD_READ_FAILED, so zero here means the query succeeded
  // and the feature is off.
  if (enabled == 0) {
    TraceLogLevel(1, "%s::%s: HSCM feature is disabled", cls, fn);
    return CMD_FEATURE_DISABLED;
  }
  return CMD_SUCCESS;
}

}  // namespace targetcmd
