/*
 * Reads and changes the congestion profile of an adapter, which exists both in the running driver
 * and in NVRAM. The two functions exchange three bytes with the caller: the disable setting, the
 * profile control and the profile policy. Reading prefers the driver's values and falls back to
 * NVRAM; setting sends them to the driver first and then commits them to NVRAM. Both work on the
 * image in device->DeviceCurrentNVRAM, which has to be loaded before variables are read or set in
 * it.
 */
#include "diag/ScmrProfile.h"

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/ZdCalls.h"
#include "flash/NvramCheck.h"

namespace {

constexpr uint32_t kDisabledVar = 137, kControlVar = 138, kPolicyVar = 141;
// Command codes for byte 0 of the management request; bytes 1 and 2 carry control and policy,
// outgoing for a set and incoming for a read.
constexpr uint8_t kReadProfile = 8, kSetProfile = 4;

const char *Model(const SDMDevice *d) { return sdm::Model(d); }

// Overwrites the device's cached image, so changes made there but not yet committed are lost.
uint32_t ReadNvram(SDMDevice *d) {
  return ZdCall(SDGetNVRam, d->DeviceHandle, 0u, 1u, d->DeviceCurrentNVRAM, static_cast<uint32_t>(kSdmNvramSize));
}

// Looks the variable up in the cached image, so ReadNvram must have succeeded first. The value
// comes back without a separate error status.
uint32_t Var(SDMDevice *d, uint32_t id) { return ZdCall(SDGetVariableValue, d->DeviceHandle, d->DeviceCurrentNVRAM, id); }

int Return(const char *fn, int result) {
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Return %d", fn, result);
  return result;
}

}  // namespace

// Fills out in stages: out[0] is written once NVRAM is read, out[1] and out[2] only at the end. A
// driver without profile support therefore leaves a valid out[0] beside untouched later bytes,
// despite the error result.
extern "C" int CoreGetSCMRProfile(SDMDevice *device, uint8_t *out) {
  const char *fn = "CoreGetSCMRProfile";
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  if (!device) return Return(fn, kScmrProfileFailed);
  if (!CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Feature not supported with HBA!", fn);
    return Return(fn, kScmrProfileChipUnsupported);
  }
  if (CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Command not supported. HBA %d (%s) in mainternance mode!", fn,
                   static_cast<int>(device->Instance), Model(device));
    return Return(fn, kScmrProfileMaintenanceMode);
  }
  const uint32_t scm = CoreIsDriverWithSanCongMgmtSupport(device), scmr = CoreIsDriverWithSanCongMgmtV2Support(device);
  CoreLogMessage(CORE_MSG_DEBUG, "%s:Driver with SCM support=%d", fn, static_cast<int>(scm));
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Driver with SCMR support=%d", fn, static_cast<int>(scmr));
  uint32_t rc = ReadNvram(device);
  if (rc != SD_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: SDGetNVRam() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
    return Return(fn, kScmrProfileFailed);
  }
  const uint8_t disabled = static_cast<uint8_t>(Var(device, kDisabledVar));
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Disable SCMR=%d", fn, disabled);
  if (out) out[0] = disabled;
  const uint32_t profile = CoreIsDriverWithSanCongMgmtProfileSupport(device);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Driver supports HSCM profile=%d", fn, static_cast<int>(profile));
  if (!profile) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Driver not supported!", fn);
    // Separates a driver that knows congestion management but not profiles from one that knows
    // neither, which gets the general failure.
    return Return(fn, scm || scmr ? kScmrProfileDriverUnsupported : kScmrProfileFailed);
  }
  const uint8_t control = static_cast<uint8_t>(Var(device, kControlVar));
  const uint8_t policy = static_cast<uint8_t>(Var(device, kPolicyVar));
  CoreLogMessage(CORE_MSG_DEBUG, "%s: NVRAM profile control=%d (0 driver, 1 NVRAM)", fn, control);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: NVRAM profile policy=%d", fn, policy);
  auto *request = static_cast<uint8_t *>(CoreZMalloc(SD_SCM_MGMT_SIZE));
  if (!request) return Return(fn, kScmrProfileNoMemory);
  request[0] = kReadProfile;
  rc = ZdCall(SDSendSCMMgmt, device->DeviceHandle, 0u, request);
  // Starting from the NVRAM values means a refused driver request is not an error: the caller gets
  // the stored profile and result 0.
  uint8_t activeControl = control, activePolicy = policy;
  if (rc == SD_STATUS_OK) {
    activeControl = request[1];
    activePolicy = request[2];
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Driver profile control=%d policy=%d", fn, activeControl, activePolicy);
  } else {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: SDSendSCMMgmt() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Profile control=%d (From NVRAM)", fn, control);
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Profile policy=%d (From NVRAM)", fn, policy);
  }
  CoreFree(request);
  // A null out is tolerated up to here, so such a call still logs the whole profile before it
  // returns the failure code.
  if (!out) return Return(fn, kScmrProfileFailed);
  out[1] = activeControl;
  out[2] = activePolicy;
  return Return(fn, 0);
}

// Takes the same layout that CoreGetSCMRProfile fills, but uses only profile[1] and profile[2];
// the disable setting in profile[0] is ignored and not stored.
extern "C" int CoreSetSCMRProfile(SDMDevice *device, const uint8_t *profile) {
  const char *fn = "CoreSetSCMRProfile";
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Enter...", fn);
  if (!device) return Return(fn, kScmrProfileFailed);
  if (CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Command not supported. HBA %d (%s) in mainternance mode!", fn,
                   static_cast<int>(device->Instance), Model(device));
    return Return(fn, kScmrProfileMaintenanceMode);
  }
  if (!CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Feature not supported with HBA!", fn);
    return Return(fn, kScmrProfileChipUnsupported);
  }
  // One change of the adapter from the read of its NVRAM to the commit.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: %s", fn, hbacore::AdapterChangeLock::RefusalText());
    return Return(fn, kScmrProfileFailed);
  }
  // The image is read again under the lock because the commit below writes the whole of it back;
  // an older copy would undo changes made in the meantime.
  uint32_t rc = ReadNvram(device);
  if (rc != SD_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: SDGetNVRam() return 0x%x (%s)", fn, rc, ZdErrorText(rc));
    return Return(fn, kScmrProfileFailed);
  }
  if (!CoreIsDriverWithSanCongMgmtProfileSupport(device)) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Driver not supported!", fn);
    return Return(fn, kScmrProfileDriverUnsupported);
  }
  if (!profile) return Return(fn, kScmrProfileFailed);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Profile control=%d", fn, profile[1]);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Profile policy=%d", fn, profile[2]);
  auto *request = static_cast<uint8_t *>(CoreZMalloc(SD_SCM_MGMT_SIZE));
  if (!request) return Return(fn, kScmrProfileNoMemory);
  request[0] = kSetProfile;
  request[1] = profile[1];
  request[2] = profile[2];
  rc = ZdCall(SDSendSCMMgmt, device->DeviceHandle, 0u, request);
  CoreFree(request);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: SDSendSCMMgmt() returns 0x%x (%s)", fn, rc, ZdErrorText(rc));
  // A refusal by the driver ends the call before the image is touched, so NVRAM keeps its former
  // profile.
  if (rc != SD_STATUS_OK) return Return(fn, kScmrProfileFailed);
  uint8_t *image = device->DeviceCurrentNVRAM;
  // These calls change only the image in memory. The policy is not attempted when setting the
  // control fails, and in either case nothing is committed.
  if (ZdCall(SDSetVariableValue, device->DeviceHandle, image, kControlVar, static_cast<uint32_t>(profile[1])) !=
          SD_STATUS_OK ||
      ZdCall(SDSetVariableValue, device->DeviceHandle, image, kPolicyVar, static_cast<uint32_t>(profile[2])) !=
          SD_STATUS_OK)
    return Return(fn, kScmrProfileFailed);
  // Writes the full image while the lock is still held; the lock object lives until the function
  // returns.
  const int32_t stored = CoreUpdateNVRam(device, image, static_cast<uint32_t>(kSdmNvramSize), 1);
  // The update has three successful outcomes, 0, written and activated, which are folded into a
  // plain 0 for the caller.
  return Return(fn, stored == 0 || stored == NVRAM_UPDATE_WRITTEN || stored == NVRAM_UPDATE_ACTIVATED
                        ? 0
                        : kScmrProfileFailed);
}
