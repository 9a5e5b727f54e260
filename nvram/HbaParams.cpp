// Read, update and commit of a port's HBA parameters in its NVRAM image. The
// library names every parameter by its variable id; the adapter library
// resolves the ids against the image.
#include "nvram/HbaParams.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/SdmDevice.h"
#include "flash/NvramCheck.h"
#include "nvram/BootSettings.h"
#include "nvram/NVMeBootCommit.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RebootFlag.h"
#include "platform/zarudevo/zarudevo.h"

int32_t g_bIsIA64Host = 0;
int32_t g_MacOSXi386 = 0;

namespace {

using nvramvar::Get;
using nvramvar::Set;

uint32_t get(const SDMDevice *d, const uint8_t *image, uint32_t id) { return Get(d, image, id); }
bool set(const SDMDevice *d, uint8_t *image, uint32_t id, uint32_t value) { return Set(d, image, id, value); }

void copyVar(const SDMDevice *d, uint8_t *to, const uint8_t *from, uint32_t id) { set(d, to, id, get(d, from, id)); }

void copyVars(const SDMDevice *d, uint8_t *to, const uint8_t *from, uint32_t first, uint32_t last) {
  for (uint32_t id = first; id <= last; ++id) copyVar(d, to, from, id);
}

void reReadCurrent(SDMDevice *d) {
  uint32_t st = SDGetNVRam(d->DeviceHandle, 0, 1, d->DeviceCurrentNVRAM, HbaNvramSize(d));
  if (st != 0) PADMLogMessage(CORE_MSG_DEBUG, "Unable to re-read adapter NVRAM (0x%x - %s)", st, SDGetErrorString(st));
}

// The images the records of this process were read from, by port (its
// node and port names: a device record of the same port found again after
// a new discovery is the same port).
struct DecodedImages {
  std::mutex mutex;
  std::map<std::string, std::string> images;
};

DecodedImages &Decoded() {
  static DecodedImages *d = new DecodedImages;
  return *d;
}

std::string PortKey(const SDMDevice *d) {
  return std::string(reinterpret_cast<const char *>(sdm::Wwnn(d)), 8) +
         std::string(reinterpret_cast<const char *>(sdm::Wwpn(d)), 8);
}

// An image a change may start from: one that carries the signature (a
// zero or blank image is none; an image a cut write left with a failing
// checksum is the port's own, which the change makes whole again).
bool SignedImage(const SDMDevice *d, const uint8_t *image, uint32_t size) {
  return CoreIsValidNvramSignature(d, image, size) == 1;
}

void copyBytes(uint8_t *to, const uint8_t *from, size_t first, size_t last) {
  memcpy(to + first, from + first, last - first + 1);
}

// The writable members of a record, in the order the commit writes them,
// by the port's chip family.
void PutRecord(int32_t type, const HBAParamsInfo &r, nvramvar::ImageWrites &put) {
  auto has = [type](AdapterFamilyTrait t) { return CoreFamilyHas(type, t) != 0; };
  const bool older = !has(kTrait4GbOrNewer);
  put(NVRAMVarConnectionOptions, r.ConnetionOptions);
  if (has(kTraitNvramRates)) put(NVRAMVarDataRate, r.DataRate);
  put(NVRAMVarFrameSize, r.FrameSize);
  put(NVRAMVarHardLoopId, r.HardLoopId);
  put(NVRAMVarLoopResetDelay, r.LoopResetDelay);
  put(NVRAMVarEnableHardLoopId, r.EnableHardLoopId);
  put(NVRAMVarEnableFCTapeSupport, r.EnableFibreChannelTapeSupport);
  if (older) put(NVRAMVarEnableFibreChannelConfirm, r.EnableFibreChannelConfirm);
  if (has(kTraitNvramRates)) {
    put(NVRAMVarOperationMode, r.OperationMode);
    put(NVRAMVarInterruptDelayTimer, r.InterruptDelayTimer);
  }
  put(NVRAMVarExecutionThrottle, r.ExecutionThrottle);
  if (older) put(NVRAMVarEnableExtendedLogging, r.EnableExtendedLogging);
  put(NVRAMVarLoginRetryCount, r.LoginRetryCount);
  if (older) put(NVRAMVarEnableLipReset, r.EnableLipReset);
  put(NVRAMVarPortDownRetryCount, r.PortDownRetryCount);
  put(NVRAMVarEnableLipFullLogin, r.EnableLipFullLogin);
  put(NVRAMVarLinkDownTimeout, r.LinkDownTimeout);
  put(NVRAMVarEnableTargetReset, r.EnableTargetReset);
  put(NVRAMVarMaxLunsPerTarget, r.MaxLunsPerTarget);
  put(NVRAMVarDisableBIOS, r.DisableBIOS);
  put(NVRAMVarEnableSelectableBoot, r.EnableSelectableBoot);
  if (older) {
    put(NVRAMVarDescendingLoopIDSearch, r.DescendingLoopIDSearch);
    put(NVRAMVarMinSpeed, r.MinSpeed);
  } else {
    put(NVRAMVarRecvOutOfOrderDataBit, r.RecvOutOfOrderDataBit);
    put(NVRAMVarDescendingLoopIDSearch, r.DescendingLoopIDSearch);
    if (has(kTraitExtendedBbCredit)) {
      put(NVRAMVarEnableLR, r.EnableLRBit);
    }
    if (!has(kTraitNvram16GbVariables)) {
      put(NVRAMVarMinSpeed, r.MinSpeed);
    } else {
      put(NVRAMVarEnableFabricAssignWWN, r.EnableFabricAssignWWN);
      put(NVRAMVarEnableFabricAssignBootLun, r.EnableFabricAssignBootLun);
      if (!has(kTraitNvram32GbVariables)) {
        put(NVRAMVarMinSpeed, r.MinSpeed);
      } else {
        put(NVRAMVarEnableDistanceSupport, r.EnableDistanceSupport);
        put(NVRAMVarMinSpeed, r.MinSpeed);
        put(NVRAMVarPreferFCP, r.PreferFCP);
        put(NVRAMVarDisableScm, r.DisableSCM);
        put(NVRAMVarNVMeEnable, r.NVMeEnable);
      }
      put(NVRAMVarPortDisableState, r.PortDisableState);
      put(NVRAMVarEnableFabricPriority, r.EnableFabricPriority);
      if (has(kTraitFeatureVirtualLane)) put(NVRAMVarEnableVirtualLane, r.EnableVirtualLane);
    }
  }
}

}  // namespace

extern "C" {

uint32_t HbaNvramSize(const SDMDevice *device) { return CoreDeviceFamily(device)->nvramSize; }

int32_t GetHBAParamsInfo(SDMDevice *device, HBAParamsInfo *record, void *reserved, uint32_t mode) {
  (void)reserved;
  if (!device || !record || mode > 1) return HBA_PARAM_NO_DEVICE;
  if (CoreGetDeviceId(device) == 0x2431) return HBA_PARAM_NOT_SUPPORTED;
  const int32_t type = CoreGetVCXType(device);
  // Mode 0 decodes the image the adapter holds (the one a commit builds on
  // and compares with: on two copies, one named current that the firmware has
  // not loaded yet) without replacing the image the port started with,
  // which the commit path takes the names from.
  uint8_t fresh[kSdmNvramSize];
  uint8_t *image = mode == 1 ? device->DeviceCurrentNVRAM : fresh;
  uint32_t st = SDGetNVRam(device->DeviceHandle, 0, hbacore::HeldNvramKind(device), image, HbaNvramSize(device));
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAParamsInfo: Error=0x%x (%s)", st, SDGetErrorString(st));
    return static_cast<int32_t>(st);
  }
  // An image whose checksum fails (a write cut short) holds no parameters
  // to show: it is invalid NVRAM data, as the other NVRAM readers take it.
  if (HbaNvramSize(device) == 512 && CoreIsValidNvram(device, image, 512) != 1) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetHBAParamsInfo: invalid NVRAM image (signature or checksum)");
    return HBA_PARAM_INVALID_NVRAM;
  }
  hbacore::RememberDecodedNvram(device, image, HbaNvramSize(device));
  HBAParamsInfo &r = *record;
  if (CoreFamilyHas(type, kTraitNvramRates)) {
    r.DataRate = get(device, image, NVRAMVarDataRate);
    if (isFCoECNA(device) || isZebrinHBA(device)) r.DataRate = 5;
  }
  r.ConnetionOptions =
      CoreFamilyHas(type, kTraitConnectionOptionsOne) ? 1 : get(device, image, NVRAMVarConnectionOptions);
  r.EnableFibreChannelTapeSupport = get(device, image, NVRAMVarEnableFCTapeSupport);
  const int32_t gen = Get4GbAnd8GbVCXType(device);
  if (gen == 0) r.EnableFibreChannelConfirm = get(device, image, NVRAMVarEnableFibreChannelConfirm);
  r.FrameSize = get(device, image, NVRAMVarFrameSize);
  r.HardLoopId = get(device, image, NVRAMVarHardLoopId);
  r.LoopResetDelay = get(device, image, NVRAMVarLoopResetDelay);
  r.EnableHardLoopId = get(device, image, NVRAMVarEnableHardLoopId);
  if (CoreFamilyHas(type, kTraitNvramRates)) {
    r.OperationMode = get(device, image, NVRAMVarOperationMode);
    r.InterruptDelayTimer = get(device, image, NVRAMVarInterruptDelayTimer);
  }
  r.ExecutionThrottle = get(device, image, NVRAMVarExecutionThrottle);
  r.EnableExtendedLogging = get(device, image, NVRAMVarEnableExtendedLogging);
  r.LoginRetryCount = get(device, image, NVRAMVarLoginRetryCount);
  r.EnableLipReset = get(device, image, NVRAMVarEnableLipReset);
  r.PortDownRetryCount = get(device, image, NVRAMVarPortDownRetryCount);
  r.EnableLipFullLogin = get(device, image, NVRAMVarEnableLipFullLogin);
  r.LinkDownTimeout = get(device, image, NVRAMVarLinkDownTimeout);
  if (r.LinkDownTimeout > 255) r.LinkDownTimeout = 0;
  r.EnableTargetReset = get(device, image, NVRAMVarEnableTargetReset);
  r.MaxLunsPerTarget = get(device, image, NVRAMVarMaxLunsPerTarget);
  r.EnableFastCommandPosting = get(device, image, NVRAMVarEnableFastCommandPosting);
  r.Enable64BitsAddressing = get(device, image, NVRAMVarEnable64BitsAddressing);
  r.EnableSelectableBoot = get(device, image, NVRAMVarEnableSelectableBoot);
  r.BootLunNumber = static_cast<uint16_t>(get(device, image, NVRAMVarBootLunNumber));
  r.EnableSelectiveLogin = get(device, image, NVRAMVarEnableSelectiveLogin);
  r.EnableSelectiveLUN = get(device, image, NVRAMVarEnableSelectiveLUN);
  r.ForceWorldLogin = get(device, image, NVRAMVarForceWorldLogin);
  r.NVMeEnable = static_cast<uint8_t>(get(device, image, NVRAMVarNVMeEnable));
  r.EnableFabricAssignBootLun = get(device, image, NVRAMVarEnableFabricAssignBootLun);
  if (gen > 0) r.RecvOutOfOrderDataBit = get(device, image, NVRAMVarRecvOutOfOrderDataBit);
  r.DescendingLoopIDSearch = get(device, image, NVRAMVarDescendingLoopIDSearch);
  DecodeBootEntries(device, image, record, 0);
  r.DisableBIOS = get(device, image, NVRAMVarDisableBIOS);
  r.EnableFabricAssignWWN = get(device, image, NVRAMVarEnableFabricAssignWWN);
  r.EnableDPort = get(device, image, NVRAMVarEnableDPort);
  r.EnableLRBit = get(device, image, NVRAMVarEnableLR);
  if (CoreFamilyHas(type, kTraitDistanceSupport))
    r.EnableDistanceSupport = get(device, image, NVRAMVarEnableDistanceSupport);
  r.MinSpeed = get(device, image, NVRAMVarMinSpeed);
  if (CoreFamilyHas(type, kTraitNvram32GbVariables)) {
    r.PreferFCP = get(device, image, NVRAMVarPreferFCP);
    r.DisableSCM = get(device, image, NVRAMVarDisableScm);
  }
  r.SecondSubsystemVendorId = get(device, image, NVRAMVarSecondSubsystemVendorId);
  r.SecondSubsystemDeviceId = get(device, image, NVRAMVarSecondSubsystemDeviceId);
  r.SubsystemVendorId = get(device, image, NVRAMVarSubsystemVendorId);
  r.SubsystemDeviceId = get(device, image, NVRAMVarSubsystemDeviceId);
  r.PortDisableState = static_cast<uint8_t>(get(device, image, NVRAMVarPortDisableState));
  r.EnableFabricPriority = static_cast<uint8_t>(get(device, image, NVRAMVarEnableFabricPriority));
  r.EnableVirtualLane = static_cast<uint8_t>(get(device, image, NVRAMVarEnableVirtualLane));
  return 0;
}

// Decodes the boot entries from `first` (0 primary) to 7.
void DecodeBootEntries(SDMDevice *device, const uint8_t *image, HBAParamsInfo *record, int first) {
  nvramvar::Entry e[8];
  nvramvar::BootEntries(*record, e);
  for (int i = first; i < 8; ++i) {
    nvramvar::ReadName(device, image, e[i].firstId, e[i].name);
    *e[i].lun = static_cast<uint16_t>(get(device, image, e[i].firstId + 8));
  }
}

int32_t UpdateHBAParameters(SDMDevice *device, const HBAParamsInfo *record) {
  if (!device || !record) return HBA_PARAM_NO_DEVICE;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    PADMLogMessage(CORE_MSG_WARNING, "UpdateHBAParameters: returned %d (Adapter port in maintenance mode)",
                   HBA_PARAM_MAINTENANCE_MODE);
    return HBA_PARAM_MAINTENANCE_MODE;
  }
  // From the read of the image the record changes to its last write, no
  // other process changes the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParameters: %s", hbacore::AdapterChangeLock::RefusalText());
    return HBA_PARAM_WRITE_FAILED;
  }
  const int32_t type = CoreGetVCXType(device);
  const uint32_t size = HbaNvramSize(device);
  // The record's changes go into the image as the adapter holds it now, not
  // into one read before (at discovery, or before another process committed).
  if (!hbacore::ReadNvramForChange(device, true)) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParameters: Unable to read adapter NVRAM before the update!");
    return HBA_PARAM_READBACK_FAILED;
  }
  uint8_t base[kSdmNvramSize];
  const bool based = hbacore::DecodedNvram(device, base, size);
  uint8_t *image = device->DeviceCurrentNVRAM;
  const HBAParamsInfo &r = *record;
  // A value that does not fit its variable fails the commit before anything
  // is written. A value the record was read with is no change of the
  // caller's: the adapter's own stays.
  nvramvar::ImageWrites put(device, image, based ? base : nullptr);
  put.always(NVRAMVarSetOnWrite, 1);
  PutRecord(type, r, put);
  if (CoreFamilyHas(type, kTraitExtendedBbCredit))
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParameters: New Extended BB Credits (LR) = %d",
                   static_cast<int>(get(device, image, NVRAMVarEnableLR)));
  if (!put.fits()) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParameters: a value does not fit its NVRAM variable!");
    reReadCurrent(device);
    return HBA_PARAM_WRITE_FAILED;
  }
  uint32_t st = 0;
  const hbacore::NvramCommit commit = hbacore::CommitNvramImage(device, image, size, &st);
  if (commit != hbacore::NvramCommit::kDone) {
    if (commit == hbacore::NvramCommit::kStatusFailed)
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: Unable to update aux image status!");
    else
      PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBAParameters: SDUpdateNVRam failed (0x%x - %s)!", st,
                     SDGetErrorString(st));
    reReadCurrent(device);
    return HBA_PARAM_WRITE_FAILED;
  }
  // What the record was read with now holds its changes: a later commit of
  // it changes the members changed since.
  if (based) {
    nvramvar::ImageWrites mine(device, base);
    PutRecord(type, r, mine);
    hbacore::RememberDecodedNvram(device, base, size);
  }
  st = SDReloadNvramAndInitFw(device->DeviceHandle, 0);
  SetNoRebootRequired(st == 0 ? 1 : 0);
  // The image is stored (and current): a reload that failed leaves it to
  // take effect at the next reboot, as one the firmware defers.
  if (st != 0 && st != SD_STATUS_RESET_DISABLED)
    PADMLogMessage(CORE_MSG_DEBUG,
                   "UpdateHBAParameters: SDReloadNvramAndInitFw failed (0x%x - %s): a reboot is required", st,
                   SDGetErrorString(st));
  return 0;
}

int32_t PreserveFirmwareNVRAMData(int32_t chip4Gb, uint8_t *image, const uint8_t *source) {
  copyBytes(image, source, 128, 255);
  if (chip4Gb == 2) copyBytes(image, source, 476, 479);
  copyBytes(image, source, 488, 502);
  return 0;
}

int32_t PreserveAltWWNNVRAMData(uint8_t *image, const uint8_t *source) {
  copyBytes(image, source, 384, 399);
  image[257] = static_cast<uint8_t>((image[257] & 0x1F) | (source[257] & 0xE0));
  image[259] = static_cast<uint8_t>((image[259] & 0xFC) | (source[259] & 0x02));
  return 0;
}

int32_t PreserveMACAddressNVRAMData(uint8_t *image, const uint8_t *source) {
  copyBytes(image, source, 64, 69);
  copyBytes(image, source, 352, 357);
  return 0;
}

int32_t PreserveNvramData(SDMDevice *device, uint8_t *image, uint32_t option) {
  if (!device || !image) return 0;
  const uint8_t *initial = device->DeviceInitialNVRAM;
  const uint8_t *current = device->DeviceCurrentNVRAM;
  copyVars(device, image, initial, NVRAMVarPortName0, NVRAMVarPortName0 + 7);
  copyVar(device, image, initial, NVRAMVarNodeNameFlag);
  if (get(device, initial, NVRAMVarNodeNameFlag) & 0xFF) copyVars(device, image, initial, NVRAMVarNodeName0, NVRAMVarNodeName0 + 7);
  if (option == 0) {
    for (uint32_t id : {58u, 59u, 60u, 92u, 95u, 93u, 94u, 96u}) copyVar(device, image, current, id);
    if (CoreIsHostSystemEFISupportedType())
      copyVars(device, image, current, NVRAMVarEfiBootPortName0, NVRAMVarEfiBootPortName0 + 7);
    copyVars(device, image, current, NVRAMVarBootPortName0, NVRAMVarBootLunNumber);
    copyVars(device, image, current, NVRAMVarAlt1BootPortName0, NVRAMVarAlt3BootLunNumber);
    if (CoreGetVCX16GbType(device) == 1 || CoreGetVCX32GbType(device) == 1 || CoreGetVCX64GbType(device) == 1) {
      copyVar(device, image, current, NVRAMVarEnableFabricAssignWWN);
      copyVar(device, image, current, NVRAMVarEnableFabricAssignBootLun);
    }
    copyVar(device, image, current, NVRAMVarFlag63);
    copyVar(device, image, current, NVRAMVarEnableExtendedLogging);
  }
  const int32_t chip4Gb = CoreGetVCX4GbType(device);
  if (chip4Gb > 0) PreserveFirmwareNVRAMData(chip4Gb, image, current);
  if (chip4Gb > 0 || CoreGetVCX8GbType(device) || CoreGetVCX16GbType(device) || CoreGetVCX32GbType(device) ||
      CoreGetVCX64GbType(device) || CoreGetVCX91xxType(device) > 0)
    PreserveAltWWNNVRAMData(image, current);
  if (CoreGetVCX91xxType(device) > 0) PreserveMACAddressNVRAMData(image, current);
  return 0;
}

int32_t updateNVRam(SDMDevice *device, uint8_t *image, uint32_t size, uint32_t option, uint32_t activate) {
  if (!device) return HBA_PARAM_NO_DEVICE;
  if (!image || (size != 256 && size != 512)) return HBA_PARAM_WRITE_FAILED;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    PADMLogMessage(CORE_MSG_WARNING, "updateNVRam: returned %d (Adapter port in maintenance mode)",
                   HBA_PARAM_MAINTENANCE_MODE);
    return HBA_PARAM_MAINTENANCE_MODE;
  }
  // Callers that edit the adapter's image hold the lock from their read of
  // it; here it covers the read of what the commit keeps of the adapter's.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: %s", hbacore::AdapterChangeLock::RefusalText());
    return HBA_PARAM_WRITE_FAILED;
  }
  // The caller's image may be the device's own buffer, which the read
  // below replaces.
  uint8_t given[kSdmNvramSize];
  if (image == device->DeviceCurrentNVRAM || image == device->DeviceInitialNVRAM) {
    memcpy(given, image, size);
    image = given;
  }
  // The names and the areas the adapter keeps come from its images as they
  // are now: never from an image that was not read (a zero image left by a
  // failed read at discovery would become the port's names).
  if (!hbacore::ReadNvramForChange(device, false)) {
    PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: Unable to query adapter NVRAM before update!");
    return HBA_PARAM_READBACK_FAILED;
  }
  PreserveNvramData(device, image, option);
  // A commit of the port's NVMe boot configuration records the image it
  // replaces before it is replaced.
  if (!hbacore::RecordNVMeBootNvram(device, device->DeviceCurrentNVRAM, image, size)) {
    PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: the commit cannot be recorded; nothing written");
    return HBA_PARAM_WRITE_FAILED;
  }
  uint32_t st = 0;
  switch (hbacore::CommitNvramImage(device, image, size, &st)) {
    case hbacore::NvramCommit::kDone: break;
    case hbacore::NvramCommit::kWriteFailed:
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: return with status=%d", static_cast<int>(st));
      reReadCurrent(device);
      return static_cast<int32_t>(st);
    case hbacore::NvramCommit::kStatusFailed:
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: Unable to update aux image status!");
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: SDUpdateNVRam failed (0x%x - %s)!", HBA_PARAM_WRITE_FAILED,
                     SDGetErrorString(HBA_PARAM_WRITE_FAILED));
      reReadCurrent(device);
      return HBA_PARAM_WRITE_FAILED;
    default:
      // An image that did not arrive whole, or no lock: a failed store.
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: return with status=%d", HBA_PARAM_WRITE_FAILED);
      reReadCurrent(device);
      return HBA_PARAM_WRITE_FAILED;
  }
  if (static_cast<uint16_t>(activate) != 0) {
    st = SDReloadNvramAndInitFw(device->DeviceHandle, 0);
    SetNoRebootRequired(st == 0 ? 1 : 0);
    // The image is stored (and current): a reload that failed leaves it to
    // take effect at the next reboot, as one the firmware defers.
    if (st != 0 && st != SD_STATUS_RESET_DISABLED)
      PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: SDReloadNvramAndInitFw failed (0x%x - %s): a reboot is required", st,
                     SDGetErrorString(st));
  } else {
    SetNoRebootRequired(0);
  }
  // The commit read the image back as stored: a refresh of the library's
  // picture that fails changes nothing of what the adapter holds, so the
  // answer is that of the stored change, and the picture the image stored.
  st = SDGetNVRam(device->DeviceHandle, 0, 1, device->DeviceCurrentNVRAM, size);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "updateNVRam: Unable to query adapter NVRAM after update! (0x%x - %s)", st,
                   SDGetErrorString(st));
    memcpy(device->DeviceCurrentNVRAM, image, size);
  }
  return 0;
}

int32_t PostVerifyHBAParameter(SDMDevice *device) {
  if (!device) return HBA_PARAM_NO_DEVICE;
  return static_cast<int32_t>(SDGetNVRam(device->DeviceHandle, 0, 1, device->DeviceCurrentNVRAM, HbaNvramSize(device)));
}

int32_t DetectMiniPortDriverType(void *) { return -1; }
int32_t DetectMiniPortDriverTypeForSingleAdapter(void *) { return -1; }

int32_t isFlashFixedLinuxVersion(char *text) {
  if (!text) return 0;
  char *rest = nullptr;
  char *major = strtok_r(text, ".", &rest);
  char *minor = major ? strtok_r(nullptr, ".", &rest) : nullptr;
  if (!minor) return 0;
  const long a = strtol(major, nullptr, 10), b = strtol(minor, nullptr, 10);
  return a > 6 || (a == 6 && b >= 3) ? 1 : 0;
}

}  // extern "C"

namespace hbacore {

uint32_t HeldNvramKind(SDMDevice *device) {
  // Two copies whose status names the copy the driver does not use yet (a
  // commit whose reload did not come): that copy is the NVRAM the adapter
  // takes at its next start.
  uint8_t spare = 0;
  bool pending = false;
  return NvramCopies(device, &spare, &pending) && pending ? SD_NVRAM_NEXT : SD_NVRAM_CURRENT;
}

bool ReadNvramForChange(SDMDevice *device, bool currentSigned) {
  if (!device) return false;
  const uint32_t size = HbaNvramSize(device);
  uint8_t current[kSdmNvramSize], initial[kSdmNvramSize];
  memset(current, 0, sizeof current);
  memset(initial, 0, sizeof initial);
  uint32_t st = SDGetNVRam(device->DeviceHandle, 0, HeldNvramKind(device), current, sizeof current);
  if (st == 0) st = SDGetNVRam(device->DeviceHandle, 0, SD_NVRAM_INITIAL, initial, sizeof initial);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read adapter NVRAM for a change (0x%x - %s)", st, SDGetErrorString(st));
    return false;
  }
  if (!SignedImage(device, initial, size) || (currentSigned && !SignedImage(device, current, size))) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter NVRAM read for a change is not a valid image");
    return false;
  }
  memcpy(device->DeviceCurrentNVRAM, current, sizeof current);
  memcpy(device->DeviceInitialNVRAM, initial, sizeof initial);
  return true;
}

void RememberDecodedNvram(const SDMDevice *device, const uint8_t *image, uint32_t size) {
  if (!device || !image || size > kSdmNvramSize) return;
  DecodedImages &d = Decoded();
  std::lock_guard<std::mutex> guard(d.mutex);
  d.images[PortKey(device)] = std::string(reinterpret_cast<const char *>(image), size);
}

bool DecodedNvram(const SDMDevice *device, uint8_t *image, uint32_t size) {
  if (!device || !image) return false;
  DecodedImages &d = Decoded();
  std::lock_guard<std::mutex> guard(d.mutex);
  auto it = d.images.find(PortKey(device));
  if (it == d.images.end() || it->second.size() < size) return false;
  memset(image, 0, kSdmNvramSize);
  memcpy(image, it->second.data(), it->second.size());
  return true;
}

int32_t RefreshAfterStoredChange(SDMDevice *device, const char *caller) {
  if (!device) return HBA_PARAM_NO_DEVICE;
  uint8_t stored[kSdmNvramSize];
  memcpy(stored, device->DeviceCurrentNVRAM, sizeof stored);
  const int32_t st = PostVerifyHBAParameter(device);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to query adapter NVRAM after update! (0x%x - %s)", caller,
                   static_cast<unsigned>(st), SDGetErrorString(static_cast<uint32_t>(st)));
    memcpy(device->DeviceCurrentNVRAM, stored, sizeof stored);
  }
  return st;
}

}  // namespace hbacore
