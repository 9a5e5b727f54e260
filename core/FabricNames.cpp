// Fabric names of a port through the fabric configuration server (principal
// switch: interconnect element list and domain ids) and the name server
// (fabric port name of the port's own port id), and the firmware's private
// statistics block.
#include "core/FabricNames.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/ZdCalls.h"

namespace {

constexpr int kLogDebug = CORE_MSG_DEBUG;
constexpr size_t kNameSize = 8;

using hbacore::Be32;

void LogPassThru(const char *who, uint32_t status) {
  CoreLogMessage(kLogDebug, "%s: SDSendCTPassThru returned 0x%x (%s)", who, status, ZdErrorText(status));
}

void LogReject(const char *who, const uint8_t *rsp, uint32_t length) {
  CoreLogMessage(kLogDebug, "%s: Response code = 0x%04x, Reason code = 0x%02x", who, CoreCtResponseCode(rsp, length),
                 CoreCtReasonCode(rsp, length));
}

uint32_t SendCt(const SDMDevice *d, const uint8_t *req, uint32_t reqLen, uint8_t *rsp, uint32_t rspLen) {
  return ZdCall(SDSendCTPassThru, d->DeviceHandle, req, reqLen, rsp, rspLen);
}

// GDID of one element; accepted tells whether domainId was written.
int QueryDomain(SDMDevice *d, const uint8_t *name, uint8_t *domainId, bool *accepted) {
  *accepted = false;
  uint8_t *rsp = static_cast<uint8_t *>(CoreZMalloc(kCtGdidResponseSize));
  if (!rsp) return -17;
  uint8_t req[kCtGdidRequestSize];
  CoreCtBuildGdid(req, name);
  uint32_t st = SendCt(d, req, sizeof req, rsp, kCtGdidResponseSize);
  LogPassThru("CoreGetSwitchDomainID", st);
  int result = static_cast<int>(st);
  if (st == kCtNotAccepted) {
    result = -1;
  } else if (st == 0) {
    if (CoreCtDecodeGdid(rsp, kCtGdidResponseSize, domainId)) {
      *accepted = true;
      CoreLogMessage(kLogDebug, "CoreGetSwitchDomainID: Domain ID = %u", *domainId);
    } else {
      LogReject("CoreGetSwitchDomainID", rsp, kCtGdidResponseSize);
    }
  }
  CoreFree(rsp);
  return result;
}

// The port-id queries of the name server (GFPN_ID, GPN_ID): the response in
// rsp (kCtPortIdResponseSize bytes), -1 when the exchange did not complete.
int QueryByOwnPortId(SDMDevice *d, uint16_t command, const char *who, uint8_t *rsp) {
  uint8_t req[kCtPortIdRequestSize];
  CoreCtBuildPortIdQuery(req, command, sdm::PortId(d));
  uint32_t st = SendCt(d, req, sizeof req, rsp, kCtPortIdResponseSize);
  LogPassThru(who, st);
  return st == 0 ? 0 : -1;
}

bool InMaintenance(SDMDevice *d, const char *who) {
  if (!CoreIsAdapterPortInMaintenanceMode(d)) return false;
  CoreLogMessage(kLogDebug, "%s: returned %d (Adapter port in maintenance mode)", who, -24);
  return true;
}

// The interconnect element list (GIEL, retried with the older command code
// when the first is not accepted): 0 with *rsp holding the response and
// *count its entries (-1 rejected), -1 when no exchange completed, else the
// library's status. The caller frees *rsp.
int QueryElementList(SDMDevice *device, const char *who, uint8_t **rsp, int32_t *count) {
  *rsp = static_cast<uint8_t *>(CoreZMalloc(kCtGielResponseSize));
  if (!*rsp) return -1;
  uint8_t req[kCtGielRequestSize];
  CoreCtBuildGiel(req, kCtCmdGiel);
  uint32_t st = SendCt(device, req, sizeof req, *rsp, kCtGielResponseSize);
  LogPassThru(who, st);
  if (st == kCtNotAccepted) {
    // Older fabric configuration servers know the list only by 0x0100.
    CoreCtBuildGiel(req, kCtCmdGielRetry);
    memset(*rsp, 0, kCtGielResponseSize);
    st = SendCt(device, req, sizeof req, *rsp, kCtGielResponseSize);
    LogPassThru(who, st);
    if (st != 0) return -1;
  }
  if (st != 0) return static_cast<int>(st);
  *count = CoreCtDecodeGielCount(*rsp, kCtGielResponseSize);
  if (*count < 0) {
    LogReject(who, *rsp, kCtGielResponseSize);
  } else if (Be32(*rsp + 16) > static_cast<uint32_t>(*count)) {
    CoreLogMessage(kLogDebug, "%s: %u elements reported, %d fit the response", who, Be32(*rsp + 16), *count);
  }
  return 0;
}

}  // namespace

extern "C" {

// ---- requests and responses ----

void CoreCtBuildPreamble(uint8_t *req, uint8_t gsType, uint8_t gsSubtype, uint16_t command) {
  memset(req, 0, sizeof(CoreCtPreamble));
  req[0] = 0x01;
  req[4] = gsType;
  req[5] = gsSubtype;
  req[8] = static_cast<uint8_t>(command >> 8);
  req[9] = static_cast<uint8_t>(command);
}

void CoreCtBuildGdid(uint8_t *req, const uint8_t *elementName) {
  CoreCtBuildPreamble(req, kCtGsManagement, kCtSubFabricConfig, kCtCmdGdid);
  memcpy(req + 16, elementName, kNameSize);
}

void CoreCtBuildGiel(uint8_t *req, uint16_t command) {
  CoreCtBuildPreamble(req, kCtGsManagement, kCtSubFabricConfig, command);
}

void CoreCtBuildPortIdQuery(uint8_t *req, uint16_t command, const uint8_t *portId) {
  CoreCtBuildPreamble(req, kCtGsDirectory, kCtSubNameServer, command);
  req[16] = 0;
  memcpy(req + 17, portId, 3);
}

uint16_t CoreCtResponseCode(const uint8_t *rsp, uint32_t length) {
  if (!rsp || length < 10) return 0;
  return static_cast<uint16_t>(rsp[8] << 8 | rsp[9]);
}

uint8_t CoreCtReasonCode(const uint8_t *rsp, uint32_t length) {
  if (!rsp || length < 14) return 0;
  return rsp[13];
}

int CoreCtDecodeGdid(const uint8_t *rsp, uint32_t length, uint8_t *domainId) {
  if (!domainId || length < kCtGdidResponseSize || CoreCtResponseCode(rsp, length) != kCtAccept) return 0;
  *domainId = rsp[17];
  return 1;
}

int32_t CoreCtDecodeGielCount(const uint8_t *rsp, uint32_t length) {
  if (length < kCtGielEntriesOffset || CoreCtResponseCode(rsp, length) != kCtAccept) return -1;
  uint32_t count = Be32(rsp + 16);
  uint32_t fits = (length - kCtGielEntriesOffset) / sizeof(CoreInterconnectElementEntry);
  return static_cast<int32_t>(count < fits ? count : fits);
}

int CoreCtDecodePortName(const uint8_t *rsp, uint32_t length, uint8_t *name) {
  if (!name || length < 24 || CoreCtResponseCode(rsp, length) != kCtAccept) return 0;
  memcpy(name, rsp + 16, kNameSize);
  return 1;
}

int CoreCompareIEPortName(const void *a, const void *b) {
  const uint8_t *x = static_cast<const uint8_t *>(a);
  const uint8_t *y = static_cast<const uint8_t *>(b);
  char tx[17], ty[17];
  for (size_t i = 0; i < kNameSize; ++i) {
    snprintf(tx + 2 * i, 3, "%02x", x[i]);
    snprintf(ty + 2 * i, 3, "%02x", y[i]);
  }
  return strcmp(tx, ty);
}

// ---- queries ----

int CoreGetSwitchDomainID(SDMDevice *device, const uint8_t *elementName, uint8_t *domainId) {
  if (!device || !elementName || !domainId) return -1;
  bool accepted;
  return QueryDomain(device, elementName, domainId, &accepted);
}

int CoreGetPrincipalFabricWWN(SDMDevice *device, uint8_t *out, uint32_t size) {
  if (!device) return -1;
  if (InMaintenance(device, "CoreGetPrincipalFabricWWN")) return -24;
  if (!out || size < kNameSize) {
    CoreLogMessage(kLogDebug, "CoreGetPrincipalFabricWWN: Invalid parameter");
    return -1;
  }
  uint8_t *rsp = nullptr;
  int32_t count = 0;
  int rc = QueryElementList(device, "CoreGetPrincipalFabricWWN", &rsp, &count);
  if (rc != 0 || count < 0) {
    CoreFree(rsp);
    return rc;
  }
  if (count == 0) {
    memset(out, 0, kNameSize);
    CoreFree(rsp);
    return 0;
  }
  auto *entries = reinterpret_cast<CoreInterconnectElementEntry *>(rsp + kCtGielEntriesOffset);
  qsort(entries, static_cast<size_t>(count), sizeof *entries, CoreCompareIEPortName);
  // The principal switch has the lowest domain id; the first in name order
  // wins among equals. An element whose domain id cannot be read is no
  // candidate once another element's id is known.
  int32_t pick = -1;
  bool pickKnown = false;
  uint8_t lowest = 0, domain = 0;
  for (int32_t i = 0; i < count; ++i) {
    bool accepted;
    QueryDomain(device, entries[i].Name, &domain, &accepted);
    if (pick < 0) {
      pick = i;
      pickKnown = accepted;
      lowest = domain;
    } else if (accepted && (!pickKnown || domain < lowest)) {
      pick = i;
      pickKnown = true;
      lowest = domain;
    }
  }
  memcpy(out, entries[pick].Name, kNameSize);
  const uint8_t *n = out;
  CoreLogMessage(kLogDebug, "CoreGetPrincipalFabricWWN: Principal Fabric WWN = %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                 n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  CoreFree(rsp);
  return 0;
}

int CoreGetAttachedSwitchFabricWWN(SDMDevice *device, uint8_t *out, uint32_t) {
  if (!device) return -1;
  if (InMaintenance(device, "CoreGetAttachedSwitchFabricWWN")) return -24;
  if (!out) return -1;
  uint8_t *rsp = nullptr;
  int32_t count = 0;
  int rc = QueryElementList(device, "CoreGetAttachedSwitchFabricWWN", &rsp, &count);
  if (rc != 0 || count <= 0) {
    CoreFree(rsp);
    return rc;
  }
  auto *entries = reinterpret_cast<CoreInterconnectElementEntry *>(rsp + kCtGielEntriesOffset);
  qsort(entries, static_cast<size_t>(count), sizeof *entries, CoreCompareIEPortName);
  // The attached switch is the element whose domain id is the first byte of
  // the port's own id; an element whose domain id cannot be read is passed
  // over.
  const uint8_t ownDomain = sdm::PortId(device)[0];
  uint8_t kept[kNameSize] = {0}, domain = 0;
  for (int32_t i = 0; i < count; ++i) {
    bool accepted;
    QueryDomain(device, entries[i].Name, &domain, &accepted);
    if (accepted && domain == ownDomain) memcpy(kept, entries[i].Name, kNameSize);
  }
  memcpy(out, kept, kNameSize);
  CoreLogMessage(kLogDebug, "CoreGetAttachedSwitchFabricWWN: Switch WWN = %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                 kept[0], kept[1], kept[2], kept[3], kept[4], kept[5], kept[6], kept[7]);
  CoreFree(rsp);
  return 0;
}

int CoreGetAdjacentFabricWWN(SDMDevice *device, uint8_t *out, uint32_t size) {
  if (!device) return -1;
  if (InMaintenance(device, "CoreGetAdjacentFabricWWN")) return -24;
  if (!out || size < kNameSize) {
    CoreLogMessage(kLogDebug, "CoreGetAdjacentFabricWWN: Invalid parameter");
    return -1;
  }
  uint8_t *rsp = static_cast<uint8_t *>(CoreZMalloc(kCtPortIdResponseSize));
  if (!rsp) return -1;
  int rc = QueryByOwnPortId(device, kCtCmdGfpnId, "CoreGetAdjacentFabricWWN", rsp);
  if (rc == 0) {
    if (CoreCtDecodePortName(rsp, kCtPortIdResponseSize, out)) {
      CoreLogMessage(kLogDebug, "CoreGetAdjacentFabricWWN: Fabric WWN = %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                     out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]);
    } else {
      LogReject("CoreGetAdjacentFabricWWN", rsp, kCtPortIdResponseSize);
    }
  }
  CoreFree(rsp);
  return rc;
}

int CoreGetAdjacentAdapterPortName(SDMDevice *device, uint8_t *out, uint32_t size) {
  (void)out;
  (void)size;
  if (!device) return -1;
  if (InMaintenance(device, "CoreGetAdjacentAdapterPortName")) return -24;
  uint8_t *rsp = static_cast<uint8_t *>(CoreZMalloc(kCtPortIdResponseSize));
  if (!rsp) return -1;
  int rc = QueryByOwnPortId(device, kCtCmdGpnId, "CoreGetAdjacentAdapterPortName", rsp);
  if (rc == 0) LogReject("CoreGetAdjacentAdapterPortName", rsp, kCtPortIdResponseSize);
  CoreFree(rsp);
  return rc;
}

int CoreUpdateFabricWWN(void) {
  int rc = 0;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    uint8_t name[kNameSize];
    memset(name, 0, sizeof name);
    if (CoreGetPrincipalFabricWWN(d, name, sizeof name) == 0)
      memcpy(d->DevicePortProperty + 68, name, sizeof name);
    memset(name, 0, sizeof name);
    rc = CoreGetAdjacentFabricWWN(d, name, sizeof name);
    if (rc == 0) memcpy(d->DevicePortProperty + 76, name, sizeof name);
  }
  return rc;
}

int CoreGetAdapterFwPrivateStatsData(SDMDevice *device, uint32_t *out, uint32_t size) {
  if (!device) return -1;
  if (InMaintenance(device, "CoreGetAdapterFwPrivateStatsData")) return -24;
  if (!CoreDeviceFamilyHas(device, kTraitFwPrivateStats)) return -1;
  if (!out || size < kPrivStatsWords * sizeof(uint32_t)) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterFwPrivateStatsData: Invalid parameter");
    return -1;
  }
  uint8_t *buf = static_cast<uint8_t *>(CoreZMalloc(kPrivStatsBufferSize));
  if (!buf) return -17;
  uint32_t st = ZdCall(SDGetPrivStats, device->DeviceHandle, 0u, buf, static_cast<uint32_t>(kPrivStatsBufferSize));
  if (st != 0) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterFwPrivateStatsData: SDGetPrivStats returned 0x%x (%s)", st,
                   ZdErrorText(st));
    CoreFree(buf);
    return -1;
  }
  CoreHexDump(buf, kPrivStatsBufferSize);
  memcpy(out, buf, kPrivStatsWords * sizeof(uint32_t));
  CoreFree(buf);
  return 0;
}

// ---- destination type of an ELS echo ----

int CoreGetDestinationAddressType(SDMDevice *device, const uint8_t *wwn) {
  if (!device || !wwn) return 0;
  uint8_t *rsp = nullptr;
  int32_t count = 0;
  int rc = QueryElementList(device, "CoreGetDestinationAddressType", &rsp, &count);
  if (rc == -1 && rsp) {
    CoreFree(rsp);
    return 0;
  }
  int type = 2;
  if (rc == 0 && count > 0) {
    auto *entries = reinterpret_cast<CoreInterconnectElementEntry *>(rsp + kCtGielEntriesOffset);
    for (int32_t i = 0; i < count && type == 2; ++i)
      if (memcmp(entries[i].Name, wwn, kNameSize) == 0) type = 3;
  }
  CoreLogMessage(kLogDebug, "CoreGetDestinationAddressType: %s",
                 type == 3 ? "Destination is a fabric controller" : "Destination is a target device");
  CoreFree(rsp);
  return type;
}

}  // extern "C"
