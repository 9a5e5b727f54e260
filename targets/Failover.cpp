// Failover driver interface: the read side and the system parameters. Every
// command goes through one gateway of the adapter library, which hands the
// request to the driver and returns the driver's status words.
#include "targets/Failover.h"

#include <stdio.h>
#include <string.h>

#include "core/RunBuffer.h"
#include "core/ZdCalls.h"

namespace {

constexpr uint32_t kStatusGeneral = 0x20000064;
constexpr uint32_t kStatusBadHandle = 0x20000065;
constexpr uint32_t kStatusInvalidHandle = 0x2000006D;
constexpr uint32_t kStatusNoData = 0x20000078;

constexpr uint32_t kCmdGetSysParams = 0xC07479C8;
constexpr uint32_t kCmdSetSysParams = 0xC07479C9;
constexpr uint32_t kCmdGetPaths = 0xC07479CA;
constexpr uint32_t kCmdGetLunData = 0xC07479CE;
constexpr uint32_t kCmdGetTargetData = 0xC07479D0;
constexpr uint32_t kCmdGetDriverVersion = 0xC07479D2;

// Large layouts of the driver's replies.
constexpr uint32_t kDrvPathReplySize = 11324;
constexpr uint32_t kDrvLunDataSize = 1056800;
constexpr uint32_t kDrvLunEntrySize = 32 + 4096;
constexpr uint32_t kDrvTargetDataSize = 140288;
constexpr uint32_t kDrvTargetEntrySize = 548;

uint32_t MapDriverStatus(uint32_t drv, uint32_t detail) {
  static const uint32_t kMap[] = {0,          0x20000066, 0x20000067, 0x20000068, 0x20000069, 0x2000006A,
                                  0x20000064, 0x2000006B, 0x2000006C, 0x2000006D, 0x2000006E, 0x2000006F,
                                  0x20000070, 0x20000071, 0x20000037};
  if (drv < sizeof(kMap) / sizeof(kMap[0])) return kMap[drv];
  if (drv == 15) return detail;
  if (drv == 16) return 0x20000072;
  if (drv == 20) return 0x20000073;
  return 0;
}

uint32_t Gateway(uint32_t handle, uint32_t command, const void *in, uint32_t inSize, void *out, uint32_t outSize) {
  uint16_t instance = 0;
  if (check_handle(handle, &instance) != 0) return kStatusInvalidHandle;
  uint32_t drv = 0, detail = 0;
  uint32_t rc = zdapi_failover_command(handle, command, in, inSize, out, outSize, &drv, &detail);
  if (rc != 0) return rc;
  return MapDriverStatus(drv, detail);
}

void HostRequest(uint8_t (&req)[32], uint32_t instance) {
  memset(req, 0, sizeof(req));
  req[0] = static_cast<uint8_t>(instance);
}

}  // namespace

extern "C" {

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
  return Gateway(handle, kCmdGetSysParams, nullptr, 0, parameters, 64);
}

uint32_t FVXFoSetSysParams(uint32_t handle, uint8_t *parameters, uint32_t) {
  if (!parameters) return kStatusGeneral;
  return Gateway(handle, kCmdSetSysParams, parameters, 64, nullptr, 0);
}

uint32_t FVXFoGetFoDriverVersion(uint32_t handle, uint8_t *reply) {
  if (!reply) return kStatusGeneral;
  uint8_t buf[100];
  memset(buf, 0, sizeof(buf));
  uint32_t rc = Gateway(handle, kCmdGetDriverVersion, nullptr, 0, buf, sizeof(buf));
  if (rc == 0) {
    memcpy(reply, buf, 3);
    memcpy(reply + 4, buf + 4, 32);
  }
  return rc;
}

uint32_t FVXFoGetPaths(uint32_t handle, const uint8_t *query, uint8_t *pathList, uint32_t) {
  if (!query || !pathList) return kStatusGeneral;
  uint8_t *reply = RunBuffer(RunBufferId::PathReply, kDrvPathReplySize);
  if (!reply) return kStatusGeneral;
  uint8_t req[40];
  memset(req, 0, sizeof(req));
  req[0] = query[0];
  uint16_t kind = static_cast<uint16_t>(query[2] | (query[3] << 8));
  if (kind >= 1 && kind <= 4) {
    memcpy(req + 2, query + 4, 8);
    uint16_t type = kind == 4 ? 5 : kind;
    req[10] = static_cast<uint8_t>(type);
    req[11] = static_cast<uint8_t>(type >> 8);
    req[12] = query[12];
    req[13] = query[13];
  }
  uint32_t rc = Gateway(handle, kCmdGetPaths, req, sizeof(req), reply, kDrvPathReplySize);
  if (rc == 0) {
    pathList[0] = query[0];
    pathList[36] = reply[40];
    pathList[38] = reply[42];
    memcpy(pathList + 40, reply + 44, 4096);
    memcpy(pathList + 4136, reply + 44 + 4096, 256 * 28);
  }
  return rc;
}

uint32_t FVXFoGetLunData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list, uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  // The persistent copy lives in the driver option store, which this build
  // does not keep: it reads as an empty store.
  if (persistent) return kStatusNoData;
  // The driver writes its header and the entries it counts.
  uint8_t *reply = RunBuffer(RunBufferId::LunDataReply, kDrvLunDataSize);
  if (!reply) return kStatusGeneral;
  uint8_t req[32];
  HostRequest(req, instance);
  uint32_t rc = Gateway(handle, kCmdGetLunData, req, sizeof(req), reply, kDrvLunDataSize);
  if (rc != 0) return rc;
  uint16_t count = static_cast<uint16_t>(reply[2] | (reply[3] << 8));
  if (count > kFoMaxEntries) count = kFoMaxEntries;
  list[0] = reply[0];
  list[1] = reply[1];
  list[2] = static_cast<uint8_t>(count);
  list[3] = static_cast<uint8_t>(count >> 8);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *src = reply + 32 + i * kDrvLunEntrySize;
    uint8_t *dst = list + 32 + i * kFoLunDataEntrySize;
    if (32 + (i + 1) * kDrvLunEntrySize > kDrvLunDataSize) break;
    memcpy(dst, src, 16);
    dst[18] = src[19];
    dst[19] = src[18];
    memcpy(dst + 32, src + 32, 4096);
  }
  return 0;
}

uint32_t FVXFoGetTargetData(uint32_t handle, uint32_t instance, const void *key, uint8_t *list,
                            uint16_t persistent) {
  if (!list || !key) return kStatusGeneral;
  if (persistent) return kStatusNoData;
  // The driver writes every entry, the unused ones zero.
  uint8_t *reply = RunBuffer(RunBufferId::TargetDataReply, kDrvTargetDataSize);
  if (!reply) return kStatusGeneral;
  uint8_t req[32];
  HostRequest(req, instance);
  uint32_t rc = Gateway(handle, kCmdGetTargetData, req, sizeof(req), reply, kDrvTargetDataSize);
  if (rc != 0) return rc;
  uint16_t count = 0;
  for (uint32_t i = 0; i < kFoMaxEntries; i++) {
    const uint8_t *src = reply + i * kDrvTargetEntrySize;
    uint8_t *dst = list + 32 + i * kFoTargetDataEntrySize;
    dst[2] = src[35];
    dst[3] = src[34];
    dst[8] = src[19];
    memcpy(dst + 16, src + 8, 8);
    memcpy(dst + 12, src + 16, 3);
    memcpy(dst + 24, src + 24, 8);
    static const uint8_t kZero[8] = {0};
    if (memcmp(src + 24, kZero, 8) != 0) count++;
  }
  list[2] = static_cast<uint8_t>(count);
  list[3] = static_cast<uint8_t>(count >> 8);
  return 0;
}

}  // extern "C"
