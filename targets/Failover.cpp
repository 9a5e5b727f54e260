// Failover driver interface. Every command goes through one gateway, which
// hands the request to the driver through the adapter library and maps the
// driver's status words; the persistent forms of the data functions read and
// write the copy the driver loads at its next start.
#include "targets/Failover.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/RunBuffer.h"
#include "core/ZdCalls.h"
#include "targets/FoRecords.h"
#include "targets/LbType.h"
#include "targets/OldOptionStore.h"
#include "targets/PersistFront.h"

namespace {

constexpr uint32_t kStatusGeneral = 0x20000064;
constexpr uint32_t kStatusBadHandle = 0x20000065;
constexpr uint32_t kStatusRefused = 0x20000066;
constexpr uint32_t kStatusInvalidHandle = 0x2000006D;
constexpr uint32_t kStatusNoMemory = 0x20000074;

constexpr uint32_t kCmdGetSysParams = 0xC07479C8;
constexpr uint32_t kCmdSetSysParams = 0xC07479C9;
constexpr uint32_t kCmdGetPaths = 0xC07479CA;
constexpr uint32_t kCmdSetCurrentPath = 0xC07479CB;
constexpr uint32_t kCmdGetStatistics = 0xC07479CC;
constexpr uint32_t kCmdResetStatistics = 0xC07479CD;
constexpr uint32_t kCmdGetLunData = 0xC07479CE;
constexpr uint32_t kCmdSetLunData = 0xC07479CF;
constexpr uint32_t kCmdGetTargetData = 0xC07479D0;
constexpr uint32_t kCmdSetTargetData = 0xC07479D1;
constexpr uint32_t kCmdGetDriverVersion = 0xC07479D2;
constexpr uint32_t kCmdGetLbPolicy = 0xC07479D3;
constexpr uint32_t kCmdSetLbPolicy = 0xC07479D4;

// The driver's record layouts: large when the library-wide switch says so.
struct Layout {
  uint32_t lunBytes;     // LUN bytes per LUN data entry
  uint32_t targetEntry;  // bytes per target data entry
  uint32_t pathLuns;     // per-LUN index bytes of a path reply

  uint32_t lunEntry() const { return 32 + lunBytes; }
  uint32_t lunDataSize() const { return 32 + kFoMaxEntries * lunEntry(); }
  uint32_t targetDataSize() const { return kFoMaxEntries * targetEntry; }
  uint32_t pathReplySize() const { return 44 + pathLuns + 256 * 28 + 16; }
};

Layout CurrentLayout() {
  if (FoLibrarySwitches() & SD_INSTANCE_FLAG_LARGE_LAYOUT) return {4096, 548, 4096};
  return {2048, 68, 256};
}

bool FailoverRefused() { return (FoLibrarySwitches() & SD_INSTANCE_FLAG_FO_REFUSED) != 0; }

// Byte 0 of every driver request: the host number of the adapter instance.
uint8_t HostNumber(uint32_t instance) {
  const SdInstanceRecord *r = FoInstance(instance);
  return static_cast<uint8_t>(r ? r->HostNumber : instance);
}

void HostRequest(uint8_t (&req)[32], uint32_t instance) {
  memset(req, 0, sizeof(req));
  req[0] = HostNumber(instance);
}

// The driver request of a path query: 40 bytes for a path read, 32 with the
// path to make current.
void PathRequest(const uint8_t *query, uint8_t *req, size_t size, bool withCurrent) {
  memset(req, 0, size);
  req[0] = HostNumber(query[0]);
  uint16_t kind = static_cast<uint16_t>(query[2] | (query[3] << 8));
  if (kind >= 1 && kind <= 4) {
    memcpy(req + 2, query + 4, 8);
    uint16_t type = kind == 4 ? 5 : kind;
    req[10] = static_cast<uint8_t>(type);
    req[11] = static_cast<uint8_t>(type >> 8);
    req[12] = query[12];
    req[13] = query[13];
  }
  if (withCurrent) {
    req[18] = query[14];
    req[19] = query[15];
  }
}

uint32_t Persistent(uint32_t handle, uint32_t instance, const void *key, FoLunDataList *lun, FoPortSummaryList *tgt,
                    bool write) {
  const FoAdapterKey *k = static_cast<const FoAdapterKey *>(key);
  if (zdapi_hba_support_new_cfg_store(handle) == 1) {
    return write ? FoSetDataToPersistentStorage(instance, k, lun, tgt)
                 : FoGetDataFromPersistentStorage(instance, lun, tgt, k);
  }
  return write ? zdapi_set_data_to_old_persist_store(instance, k, lun, tgt)
               : zdapi_get_data_from_old_persist_store(instance, lun, tgt, k);
}

}  // namespace

uint32_t FoMapDriverStatus(uint32_t drv, uint32_t detail) {
  static const uint32_t kMap[] = {0,          0x20000066, 0x20000067, 0x20000068, 0x20000069, 0x2000006A,
                                  0x20000064, 0x2000006B, 0x2000006C, 0x2000006D, 0x2000006E, 0x2000006F,
                                  0x20000070, 0x20000071, 0x20000037};
  if (drv < sizeof(kMap) / sizeof(kMap[0])) return kMap[drv];
  // A failed command whose detail says nothing still failed.
  if (drv == 15) return detail != 0 ? detail : kStatusGeneral;
  if (drv == 16) return 0x20000072;
  if (drv >= 17 && drv <= 19) return 0;
  if (drv == 20) return 0x20000073;
  return kStatusGeneral;  // a status this library does not know is no success
}

extern "C" {

uint32_t ZdFailOverDeviceIoControl(uint32_t handle, uint32_t command, uint16_t subcode, const void *in,
                                   uint32_t inSize, void *out, uint32_t outSize, uint32_t *returned) {
  (void)subcode;
  (void)returned;
  uint16_t instance = 0;
  if (check_handle(handle, &instance) != 0) return kStatusInvalidHandle;
  if (FailoverRefused()) return kStatusRefused;
  uint32_t drv = 0, detail = 0;
  uint32_t rc = zdapi_failover_command(handle, command, in, inSize, out, outSize, &drv, &detail);
  if (rc != 0) return rc;
  return FoMapDriverStatus(drv, detail);
}

uint32_t FVXFoGetFoCapability(uint32_t handle, uint32_t *capability) {
  uint16_t instance = 0;
  if (!capability) return kStatusGeneral;
  if (check_handle(handle, &instance) != 0) return kStatusBadHandle;
  *capability = 0x30000002;
  if (zdapi_instance_capability(handle) & 1) *capability = 0x30000004;
  return 0;
}

uint32_t FVXFoGetApiVersion(char *text, uint32_t size) {
  if (text && size) snprintf(text, size, "%ld.%ld.%ld build%ld", 3L, 0L, 1L, 9L);
  return 0x03000109;
}

uint32_t FVXFoGetSysParams(uint32_t handle, uint8_t *parameters, uint32_t) {
  if (!parameters) return kStatusGeneral;
  return ZdFailOverDeviceIoControl(handle, kCmdGetSysParams, 0, nullptr, 0, parameters, 64, nullptr);
}

uint32_t FVXFoSetSysParams(uint32_t handle, uint8_t *parameters, uint32_t) {
  if (!parameters) return kStatusGeneral;
  return ZdFailOverDeviceIoControl(handle, kCmdSetSysParams, 0, parameters, 64, nullptr, 0, nullptr);
}

uint32_t FVXFoGetFoDriverVersion(uint32_t handle, uint8_t *reply) {
  if (!reply) return kStatusGeneral;
  uint8_t buf[100];
  memset(buf, 0, sizeof(buf));
  uint32_t rc = ZdFailOverDeviceIoControl(handle, kCmdGetDriverVersion, 0, nullptr, 0, buf, sizeof(buf), nullptr);
  if (rc == 0) {
    memcpy(reply, buf, 3);
    memcpy(reply + 4, buf + 4, 32);
  }
  return rc;
}

uint32_t FVXFoGetPaths(uint32_t handle, const uint8_t *query, uint8_t *pathList, uint32_t) {
  if (!query || !pathList) return kStatusGeneral;
  const Layout lay = CurrentLayout();
  uint8_t *reply = RunBuffer(RunBufferId::PathReply, lay.pathReplySize());
  if (!reply) return kStatusNoMemory;
  uint8_t req[40];
  PathRequest(query, req, sizeof(req), false);
  uint32_t rc = ZdFailOverDeviceIoControl(handle, kCmdGetPaths, 0, req, sizeof(req), reply, lay.pathReplySize(),
                                          nullptr);
  if (rc == 0) {
    pathList[0] = query[0];
    pathList[36] = reply[40];
    pathList[38] = reply[42];
    memcpy(pathList + 40, reply + 44, lay.pathLuns);
    memcpy(pathList + 4136, reply + 44 + lay.pathLuns, 256 * 28);
  }
  return rc;
}

uint32_t FVXFoSetCurrentPath(uint32_t handle, const uint8_t *query) {
  if (!query) return kStatusGeneral;
  uint8_t req[32];
  PathRequest(query, req, sizeof(req), true);
  return ZdFailOverDeviceIoControl(handle, kCmdSetCurrentPath, 0, req, sizeof(req), nullptr, 0, nullptr);
}

uint32_t FVXFoGetStatistics(uint32_t handle, uint32_t instance) {
  uint8_t req[32];
  HostRequest(req, instance);
  uint8_t reply[8] = {0};
  return ZdFailOverDeviceIoControl(handle, kCmdGetStatistics, 0, req, sizeof(req), reply, sizeof(reply), nullptr);
}

uint32_t FVXFoResetStatistics(uint32_t handle, uint32_t instance) {
  uint8_t req[32];
  HostRequest(req, instance);
  return ZdFailOverDeviceIoControl(handle, kCmdResetStatistics, 0, req, sizeof(req), nullptr, 0, nullptr);
}

uint32_t FVXFoGetLunData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list, uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  if (FailoverRefused()) return kStatusRefused;
  if (persistent) return Persistent(handle, instance, key, reinterpret_cast<FoLunDataList *>(list), nullptr, false);
  const Layout lay = CurrentLayout();
  // The driver writes its header and the entries it counts.
  uint8_t *reply = RunBuffer(RunBufferId::LunDataReply, lay.lunDataSize());
  if (!reply) return kStatusNoMemory;
  uint8_t req[32];
  HostRequest(req, instance);
  uint32_t rc =
      ZdFailOverDeviceIoControl(handle, kCmdGetLunData, 0, req, sizeof(req), reply, lay.lunDataSize(), nullptr);
  if (rc != 0) return rc;
  uint16_t count = static_cast<uint16_t>(reply[2] | (reply[3] << 8));
  if (count == 0) return 0;
  if (count > kFoMaxEntries) count = kFoMaxEntries;
  list[0] = reply[0];
  list[1] = reply[1];
  list[2] = static_cast<uint8_t>(count);
  list[3] = static_cast<uint8_t>(count >> 8);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *src = reply + 32 + i * lay.lunEntry();
    uint8_t *dst = list + 32 + i * kFoLunDataEntrySize;
    memcpy(dst, src, 16);
    dst[18] = src[19];
    dst[19] = src[18];
    memcpy(dst + 32, src + 32, lay.lunBytes);
  }
  return 0;
}

uint32_t FVXFoSetLunData(uint32_t handle, uint32_t instance, const void *key, const uint8_t *list,
                         uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  if (persistent) {
    return Persistent(handle, instance, key, reinterpret_cast<FoLunDataList *>(const_cast<uint8_t *>(list)), nullptr,
                      true);
  }
  const Layout lay = CurrentLayout();
  std::vector<uint8_t> req;
  try {
    req.assign(32 + lay.lunDataSize(), 0);
  } catch (...) {
    return kStatusNoMemory;
  }
  req[0] = HostNumber(instance);
  uint8_t *drv = req.data() + 32;
  memcpy(drv, list, 4);
  for (uint32_t i = 0; i < kFoMaxEntries; i++) {
    const uint8_t *src = list + 32 + i * kFoLunDataEntrySize;
    uint8_t *dst = drv + 32 + i * lay.lunEntry();
    memcpy(dst, src, 16);
    memcpy(dst + 32, src + 32, lay.lunBytes);
  }
  return ZdFailOverDeviceIoControl(handle, kCmdSetLunData, 0, req.data(), static_cast<uint32_t>(req.size()), nullptr,
                                   0, nullptr);
}

uint32_t FVXFoGetTargetData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list,
                            uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  if (FailoverRefused()) return kStatusRefused;
  if (persistent) {
    return Persistent(handle, instance, key, nullptr, reinterpret_cast<FoPortSummaryList *>(list), false);
  }
  const Layout lay = CurrentLayout();
  // The driver writes every entry, the unused ones zero.
  uint8_t *reply = RunBuffer(RunBufferId::TargetDataReply, lay.targetDataSize());
  if (!reply) return kStatusNoMemory;
  uint8_t req[32];
  HostRequest(req, instance);
  uint32_t rc = ZdFailOverDeviceIoControl(handle, kCmdGetTargetData, 0, req, sizeof(req), reply,
                                          lay.targetDataSize(), nullptr);
  if (rc != 0) return rc;
  uint16_t count = 0;
  for (uint32_t i = 0; i < kFoMaxEntries; i++) {
    const uint8_t *src = reply + i * lay.targetEntry;
    uint8_t *dst = list + 32 + i * kFoTargetDataEntrySize;
    dst[2] = src[35];
    dst[3] = src[34];
    dst[8] = src[19];
    memcpy(dst + 16, src + 8, 8);
    memcpy(dst + 12, src + 16, 3);
    memcpy(dst + 24, src + 24, 8);
    if (!FoAllZero(src + 24, 8)) count++;
  }
  list[2] = static_cast<uint8_t>(count);
  list[3] = static_cast<uint8_t>(count >> 8);
  return 0;
}

uint32_t FVXFoSetTargetData(uint32_t handle, uint32_t instance, const void *key, const uint8_t *list,
                            uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  if (persistent) {
    return Persistent(handle, instance, key, nullptr,
                      reinterpret_cast<FoPortSummaryList *>(const_cast<uint8_t *>(list)), true);
  }
  const Layout lay = CurrentLayout();
  std::vector<uint8_t> req;
  try {
    req.assign(32 + lay.targetDataSize(), 0);
  } catch (...) {
    return kStatusNoMemory;
  }
  req[0] = HostNumber(instance);
  for (uint32_t i = 0; i < kFoMaxEntries; i++) {
    const uint8_t *src = list + 32 + i * kFoTargetDataEntrySize;
    uint8_t *dst = req.data() + 32 + i * lay.targetEntry;
    dst[19] = src[8];
    memcpy(dst + 8, src + 16, 8);
    memcpy(dst + 24, src + 24, 8);
    memcpy(dst + 16, src + 12, 3);
  }
  return ZdFailOverDeviceIoControl(handle, kCmdSetTargetData, 0, req.data(), static_cast<uint32_t>(req.size()),
                                   nullptr, 0, nullptr);
}

uint32_t FoSetPersistentLunAndTargetData(uint32_t handle, uint32_t instance, const void *key,
                                        const FoLunDataList *lunList, const FoPortSummaryList *targetList) {
  if (!lunList || !targetList || !key) return kStatusGeneral;
  return Persistent(handle, instance, key, const_cast<FoLunDataList *>(lunList),
                    const_cast<FoPortSummaryList *>(targetList), true);
}

uint32_t FVXFoGetLBPolicy(uint32_t handle, uint32_t instance, uint8_t *record, uint16_t persistent) {
  if (!record) return kStatusGeneral;
  if (persistent) {
    if (zdapi_hba_support_new_cfg_store(handle) != 1) {
      printf("Get LB not supported\n");
      return kStatusRefused;
    }
    return zdfoapi_get_set_lbtype(handle, instance, record, 0);
  }
  std::vector<uint8_t> buf(record, record + kFoLbRecordSize);
  uint16_t inst = 0;
  if (check_handle(handle, &inst) != 0) return kStatusInvalidHandle;
  uint16_t host = HostNumber(inst);
  memcpy(buf.data(), &host, 2);
  uint32_t rc = ZdFailOverDeviceIoControl(handle, kCmdGetLbPolicy, 0, nullptr, 0, buf.data(), kFoLbRecordSize,
                                          nullptr);
  memcpy(record, buf.data(), kFoLbRecordSize);
  return rc;
}

uint32_t FVXFoSetLBPolicy(uint32_t handle, uint32_t instance, const uint8_t *record, uint16_t persistent) {
  if (!record) return kStatusGeneral;
  if (persistent) {
    if (zdapi_hba_support_new_cfg_store(handle) != 1) {
      printf("Set LB not supported\n");
      return kStatusRefused;
    }
    return zdfoapi_get_set_lbtype(handle, instance, const_cast<uint8_t *>(record), 1);
  }
  std::vector<uint8_t> buf(record, record + kFoLbRecordSize);
  uint16_t inst = 0;
  if (check_handle(handle, &inst) != 0) return kStatusInvalidHandle;
  uint16_t host = HostNumber(inst);
  memcpy(buf.data(), &host, 2);
  return ZdFailOverDeviceIoControl(handle, kCmdSetLbPolicy, 0, buf.data(), kFoLbRecordSize, nullptr, 0, nullptr);
}

}  // extern "C"
