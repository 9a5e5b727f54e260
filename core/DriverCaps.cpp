// Driver capability predicates, maintenance mode and lockdown state.
#include "core/DriverCaps.h"

#include <string.h>

#include "core/CoreLog.h"
#include "core/ZdCalls.h"

namespace {

constexpr int kLogDebug = 100;

uint32_t Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }
uint32_t AttrBit(const SDMDevice *d, int bit) { return d ? Bit(sdm::DriverAttributes(d), bit) : 0; }
uint32_t ExtBit(const SDMDevice *d, int bit) { return d ? Bit(sdm::DriverExtAttributes(d), bit) : 0; }
uint32_t RomFlags(const SDMDevice *d) { return sdm::Get16(d->DeviceNodeProperty, kNodeOptionRomFlagsOffset); }

bool RereadDriverProperty(SDMDevice *d) {
  if (!d) return false;
  return ZdCall(SDGetHbaDeviceDriverProperty, d->DeviceHandle, 0u, reinterpret_cast<HbaDeviceDriverProperty *>(d->DeviceDriverProperty)) ==
         0;
}

}  // namespace

extern "C" {

uint32_t CoreIsDriverWithSanCongMgmtSupport(const SDMDevice *d) { return AttrBit(d, 23); }
uint32_t CoreIsDriverWithLockdownSupport(const SDMDevice *d) { return AttrBit(d, 25); }
uint32_t CoreIsDriverWithSanCongMgmtV2Support(const SDMDevice *d) { return AttrBit(d, 26); }
uint32_t CoreIsDriverWithSanCongMgmtProfileSupport(const SDMDevice *d) {
  if (!d) return 0;
  CoreLogMessage(kLogDebug, "CoreIsDriverWithSanCongMgmtProfileSupport: Driver Attributes=0x%x",
                 sdm::DriverAttributes(d));
  return AttrBit(d, 28);
}
uint32_t CoreIsDriverWithDPortV2Support(const SDMDevice *d) { return AttrBit(d, 29); }
uint32_t CoreIsDriverWithVirtualLaneSupport(const SDMDevice *d) { return AttrBit(d, 30); }
uint32_t CoreIsDriverWithIOThrottlingSupport(const SDMDevice *d) { return AttrBit(d, 31); }
uint32_t CoreIsDriverWithRemotePortInfoSupport(const SDMDevice *d) { return ExtBit(d, 0); }
uint32_t CoreIsDriverWithSFPFirmwareUpdateSupport(const SDMDevice *d) { return ExtBit(d, 1); }

uint32_t CoreIsBiosAvailableWithAdapter(const SDMDevice *d) {
  if (!d) return 0;
  CoreLogMessage(kLogDebug, "CoreIsBiosAvailableWithAdapter: Enter...");
  uint32_t r = Bit(RomFlags(d), 3);
  CoreLogMessage(kLogDebug, "CoreIsBiosAvailableWithAdapter: bRet=%d", r);
  return r;
}

uint32_t CoreIsEfiAvailableWithAdapter(const SDMDevice *d) {
  if (!d) return 0;
  CoreLogMessage(kLogDebug, "CoreIsEfiAvailableWithAdapter: Enter...");
  uint32_t r = Bit(RomFlags(d), 1);
  CoreLogMessage(kLogDebug, "CoreIsEfiAvailableWithAdapter: bRet=%d", r);
  return r;
}

uint32_t CoreIsMaintenanceModeSupportDriver(SDMDevice *d) {
  if (!RereadDriverProperty(d)) return 0;
  return ExtBit(d, 2);
}

uint32_t CoreIsAdapterPortInMaintenanceMode(SDMDevice *d) {
  uint32_t on = 0;
  hbacore::ReadPortMaintenanceMode(d, &on);
  return on;
}

uint32_t CoreGetSanCongMgmtFabricConnectionMode(SDMDevice *d) {
  if (!d) return 0;
  if (ZdCall(SDGetHbaDevicePortProperty, d->DeviceHandle, 0u, reinterpret_cast<HbaDevicePortProperty *>(d->DevicePortProperty)) != 0)
    return 0;
  uint32_t mode = d->DevicePortProperty[101];
  CoreLogMessage(kLogDebug, "CoreGetSanCongMgmtFabricConnectionMode: SCM Fabric Connection Mode=0x%x", mode);
  return mode;
}

namespace {

// The state read behind both forms: the record (64 bytes) is filled and the
// support bits logged; 0, -1, -55 or -56.
int ReadLockDownState(SDMDevice *d, uint8_t *rec) {
  if (!d) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Adapter not found (Invalid handle)!");
    return -1;
  }
  if (!CoreIsDriverWithLockdownSupport(d)) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Driver not support lockdown feature!");
    return -56;
  }
  memset(rec, 0, kLockDownStateSize);
  uint32_t rc = ZdCall(SDGetAdapterLockdownState, d->DeviceHandle, 0u, reinterpret_cast<SdLockdownState *>(rec));
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: SDGetAdapterLockdownState() return 0x%x (%s)", rc,
                 ZdErrorText(rc));
  if (rc != 0 && rc != 0x20000113) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Firmware not support lockdown feature!");
    return -55;
  }
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Signature=0x%X", sdm::Get32(rec, 0));
  if (sdm::Get32(rec, 20) == 0) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Risc/Mpi Fw not support lockdown feature!");
    return -55;
  }
  uint32_t bits = sdm::Get32(rec, 16);
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: LockdownSupport=0x%x", bits);
  CoreLogMessage(kLogDebug, (bits & 1) ? "CoreGetAdapterLockDownState: LockdownSupport - Config disable on"
                                       : "CoreGetAdapterLockDownState: LockdownSupport - Config disable off");
  CoreLogMessage(kLogDebug, (bits & 2) ? "CoreGetAdapterLockDownState: LockdownSupport - Fw Update disable on"
                                       : "CoreGetAdapterLockDownState: LockdownSupport - Fw update disabled off");
  CoreLogMessage(kLogDebug, (bits & 4) ? "CoreGetAdapterLockDownState: LockdownSupport - Mpi disable on"
                                       : "CoreGetAdapterLockDownState: LockdownSupport - Mpi disable off");
  return 0;
}

}  // namespace

int CoreGetAdapterLockDownState(SDMDevice *d, uint32_t *state) {
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Enter..");
  int result = -1;
  if (!state) {
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Invalid parameter");
  } else {
    uint8_t rec[kLockDownStateSize];
    result = ReadLockDownState(d, rec);
    if (result == 0) *state = sdm::Get32(rec, 16);
  }
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: returns %d", result);
  return result;
}

int CoreGetAdapterLockDownStateRecord(SDMDevice *d, uint8_t *record) {
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Enter..");
  int result = -1;
  if (!record)
    CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: Invalid parameter");
  else
    result = ReadLockDownState(d, record);
  CoreLogMessage(kLogDebug, "CoreGetAdapterLockDownState: returns %d", result);
  return result;
}

uint32_t CoreCheckAdapterPortMaintenanceModeForWrite(SDMDevice *d, uint32_t *inMode) {
  if (!d || !inMode) return 0;
  *inMode = 0;
  if (RereadDriverProperty(d)) {
    *inMode = Bit(sdm::DriverStatusFlags(d), 0);
    return 0;
  }
  // The driver could not be asked: a driver that has the mode may be in it.
  return ExtBit(d, 2) ? 1u : 0u;
}

}  // extern "C"

uint32_t hbacore::ReadPortMaintenanceMode(SDMDevice *d, uint32_t *on) {
  *on = 0;
  if (!d) return SD_STATUS_INVALID_PARAMETER;
  uint32_t status = ZdCall(SDGetHbaDeviceDriverProperty, d->DeviceHandle, 0u,
                           reinterpret_cast<HbaDeviceDriverProperty *>(d->DeviceDriverProperty));
  if (status == 0) *on = Bit(sdm::DriverStatusFlags(d), 0);
  return status;
}

bool hbacore::DriverReportsStatusFlags(const SDMDevice *d) { return ExtBit(d, 2) != 0; }
