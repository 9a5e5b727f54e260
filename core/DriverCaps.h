// Driver capability predicates, maintenance mode and lockdown state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {
uint32_t CoreIsDriverWithSanCongMgmtSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithLockdownSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithSanCongMgmtV2Support(const SDMDevice *d);
uint32_t CoreIsDriverWithSanCongMgmtProfileSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithDPortV2Support(const SDMDevice *d);
uint32_t CoreIsDriverWithVirtualLaneSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithIOThrottlingSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithRemotePortInfoSupport(const SDMDevice *d);
uint32_t CoreIsDriverWithSFPFirmwareUpdateSupport(const SDMDevice *d);
uint32_t CoreIsBiosAvailableWithAdapter(const SDMDevice *d);
uint32_t CoreIsEfiAvailableWithAdapter(const SDMDevice *d);
uint32_t CoreIsMaintenanceModeSupportDriver(SDMDevice *d);
uint32_t CoreIsAdapterPortInMaintenanceMode(SDMDevice *d);
uint32_t CoreGetSanCongMgmtFabricConnectionMode(SDMDevice *d);
// state receives the lockdown support bits (bit 0 configuration, bit 1
// firmware update, bit 2 MPI disable).
int CoreGetAdapterLockDownState(SDMDevice *d, uint32_t *state);
// The same read handing back the whole lockdown state record (at
// kLockDownStateSize bytes, zero-filled first): signature, the three disable
// flag words, the support bits and the firmware support word.
constexpr size_t kLockDownStateSize = 64;
int CoreGetAdapterLockDownStateRecord(SDMDevice *d, uint8_t *record);
// The maintenance-mode check of a change to the adapter: *inMode as
// CoreIsAdapterPortInMaintenanceMode gives it; the result is 1 when the
// driver property could not be read again on a driver that supports the
// mode (the caller refuses the change then), else 0.
uint32_t CoreCheckAdapterPortMaintenanceModeForWrite(SDMDevice *d, uint32_t *inMode);
}

// Offset of the option-ROM flags word in the node property (after the
// interface type and virtual port id; bit 1 UEFI driver, bit 3 legacy BIOS).
constexpr unsigned kNodeOptionRomFlagsOffset = 252;

namespace hbacore {
// The port's maintenance mode (bit 0 of the driver status flags) from a
// fresh read of its driver property into the record: 0 with *on 1 or 0, or
// the adapter library's status of the failed read (*on 0).
uint32_t ReadPortMaintenanceMode(SDMDevice *d, uint32_t *on);
// Whether the port's driver, as last read, reports its status flags (and so
// a maintenance mode).
bool DriverReportsStatusFlags(const SDMDevice *d);
}  // namespace hbacore
