// The adapter library calls the device database makes.
//
// Older builds of the adapter library lack some of the newer calls; those are
// bound weakly and an absent call answers "not supported" (ZdCall below), so
// the library loads and discovers what it can on any build.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/zarudevo/zarudevo.h"

extern "C" {
#define ZD_WEAK __attribute__((weak))
uint32_t SDGetBeaconControl(uint32_t handle, uint32_t *word) ZD_WEAK;
uint32_t SDGetNVMeHostInfo(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t reserved2) ZD_WEAK;
// Asynchronous events: 16-byte records, the event code in the first u32.
uint32_t SDEnableAen(uint32_t handle) ZD_WEAK;
uint32_t SDDisableAen(uint32_t handle) ZD_WEAK;
uint32_t SDGetAen(uint32_t handle, uint8_t *buffer, uint32_t size, uint32_t *count) ZD_WEAK;
// Remote ports.
uint32_t SDGetDiscTargetProperty(uint32_t handle, uint32_t reserved, uint32_t index, uint32_t reserved2,
                                 void *record) ZD_WEAK;
uint32_t SDGetPortDatabase(uint32_t handle, uint32_t mode, uint8_t *buffer, uint32_t size) ZD_WEAK;
uint32_t SDGetNVMeTargetInfo(uint32_t handle, const void *address, uint8_t *buffer, uint32_t reserved) ZD_WEAK;
uint32_t SDGetRemotePortInfo(uint32_t handle, const void *address, uint8_t *buffer, uint32_t size) ZD_WEAK;
uint32_t SDGetSecurePortInfo(uint32_t handle, const void *address, uint8_t *buffer, uint32_t size) ZD_WEAK;
uint32_t zda_get_os_device_name_by_handle(uint32_t handle, uint32_t targetId, uint32_t lun, char *name) ZD_WEAK;
// SCSI pass-through: 12-byte address record, 80-byte sense buffer.
uint32_t SDSendScsiPassThruFC(uint32_t handle, const void *address, const uint8_t *cdb, uint32_t cdbLength,
                              const uint8_t *dataOut, uint32_t dataOutLength, uint8_t *dataIn,
                              uint32_t dataInLength, uint8_t *sense, uint32_t senseLength) ZD_WEAK;
uint32_t SDSendScsiInquiryCmdFC(uint32_t handle, const void *address, uint8_t *buffer, uint32_t length,
                                uint8_t *sense, uint32_t senseLength) ZD_WEAK;
uint32_t SDSendScsiReportLunsCmdFC(uint32_t handle, const void *address, uint8_t *buffer, uint32_t length,
                                   uint8_t *sense, uint32_t senseLength) ZD_WEAK;
uint32_t SDSendScsiReadCapacityCmdFC(uint32_t handle, const void *address, uint8_t *buffer, uint32_t length,
                                     uint8_t *sense, uint32_t senseLength) ZD_WEAK;
// CT pass-through and private statistics.
uint32_t SDSendCTPassThru(uint32_t handle, const uint8_t *request, uint32_t requestLength, uint8_t *response,
                          uint32_t responseLength) ZD_WEAK;
uint32_t SDGetPrivStats(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size) ZD_WEAK;
// Failover driver gateway.
uint32_t check_handle(uint32_t handle, uint16_t *instance) ZD_WEAK;
uint32_t zdapi_failover_command(uint32_t handle, uint32_t command, const void *in, uint32_t inSize, void *out,
                                uint32_t outSize, uint32_t *driverStatus, uint32_t *detailStatus) ZD_WEAK;
// Lockdown state and congestion management.
uint32_t SDGetAdapterLockdownState(uint32_t handle, uint32_t reserved, void *record) ZD_WEAK;
}

constexpr uint32_t kZdNotSupported = 0x20000066;

template <typename Fn, typename... Args>
inline uint32_t ZdCall(Fn *fn, Args &&...args) {
  if (!fn) return kZdNotSupported;
  return fn(std::forward<Args>(args)...);
}

inline const char *ZdErrorText(uint32_t status) {
  const char *t = SDGetErrorString(status);
  return t ? t : "Unknown status";
}
