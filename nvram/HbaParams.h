// The numbering of a port's NVRAM variables, and the read, update and commit
// of a port's NVRAM image and of its HBA parameters record (declared in
// core/HbaParamsInfo.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/HbaParamsInfo.h"

struct SDMDevice;

extern "C" {

// NVRAM variable ids (runs of eight name bytes, most significant first,
// are given by their first id).
enum NVRAMVarId : uint32_t {
  NVRAMVarEnableHardLoopId = 3,
  NVRAMVarEnable64BitsAddressing = 6,
  NVRAMVarDescendingLoopIDSearch = 13,
  NVRAMVarNodeNameFlag = 17,
  NVRAMVarSetOnWrite = 18,
  NVRAMVarFrameSize = 19,
  NVRAMVarExecutionThrottle = 21,
  NVRAMVarLoginRetryCount = 22,
  NVRAMVarPortName0 = 24,
  NVRAMVarHardLoopId = 32,
  NVRAMVarNodeName0 = 35,
  NVRAMVarOperationMode = 43,
  NVRAMVarConnectionOptions = 44,
  NVRAMVarEnableFCTapeSupport = 48,
  NVRAMVarEnableFibreChannelConfirm = 49,
  NVRAMVarInterruptDelayTimer = 53,
  NVRAMVarRecvOutOfOrderDataBit = 56,
  NVRAMVarDataRate = 57,
  NVRAMVarDisableBIOS = 58,
  NVRAMVarFlag59 = 59,
  NVRAMVarEnableSelectableBoot = 60,
  NVRAMVarFlag63 = 63,
  NVRAMVarEnableExtendedLogging = 64,
  NVRAMVarEnableFastCommandPosting = 65,
  NVRAMVarEnableLipReset = 66,
  NVRAMVarEnableLipFullLogin = 67,
  NVRAMVarEnableTargetReset = 68,
  NVRAMVarBootPortName0 = 72,
  NVRAMVarBootLunNumber = 80,
  NVRAMVarLoopResetDelay = 81,
  NVRAMVarPortDownRetryCount = 82,
  NVRAMVarMaxLunsPerTarget = 83,
  NVRAMVarEfiBootPortName0 = 84,
  NVRAMVarEnableSelectiveLogin = 92,
  NVRAMVarEnableAltBootDevice = 93,
  NVRAMVarEnableBootOrderList = 94,
  NVRAMVarEnableSelectiveLUN = 95,
  NVRAMVarForceWorldLogin = 96,
  NVRAMVarLinkDownTimeout = 97,
  NVRAMVarAlt1BootPortName0 = 98,
  NVRAMVarAlt1BootLunNumber = 106,
  NVRAMVarAlt2BootPortName0 = 107,
  NVRAMVarAlt2BootLunNumber = 115,
  NVRAMVarAlt3BootPortName0 = 116,
  NVRAMVarAlt3BootLunNumber = 124,
  NVRAMVarSecondSubsystemVendorId = 125,
  NVRAMVarSecondSubsystemDeviceId = 126,
  NVRAMVarSubsystemVendorId = 127,
  NVRAMVarSubsystemDeviceId = 128,
  NVRAMVarEnableFabricAssignWWN = 130,
  NVRAMVarEnableFabricAssignBootLun = 131,
  NVRAMVarEnableDPort = 132,
  NVRAMVarEnableLR = 133,
  NVRAMVarEnableDistanceSupport = 134,
  NVRAMVarMinSpeed = 135,
  NVRAMVarPreferFCP = 136,
  NVRAMVarDisableScm = 137,
  NVRAMVarHscmSource = 138,
  NVRAMVarHscmPolicy = 141,
  NVRAMVarNVMeEnable = 148,
  NVRAMVarAlt4BootPortName0 = 149,
  NVRAMVarAlt4BootLunNumber = 157,
  NVRAMVarAlt5BootPortName0 = 158,
  NVRAMVarAlt5BootLunNumber = 166,
  NVRAMVarAlt6BootPortName0 = 167,
  NVRAMVarAlt6BootLunNumber = 175,
  NVRAMVarAlt7BootPortName0 = 176,
  NVRAMVarAlt7BootLunNumber = 184,
  NVRAMVarPortDisableState = 185,
  NVRAMVarEnableFabricPriority = 186,
  NVRAMVarEnableVirtualLane = 187,
};

// Statuses of the NVRAM functions.
enum : int32_t {
  HBA_PARAM_NO_DEVICE = 8,
  HBA_PARAM_INVALID_NVRAM = 35,  // the port's image fails its signature or checksum
  HBA_PARAM_NOT_SUPPORTED = 61,
  HBA_PARAM_MAINTENANCE_MODE = 66,
  HBA_PARAM_READBACK_FAILED = 81,
  HBA_PARAM_WRITE_FAILED = 82,
};

// Host-type flags of the stand-alone engine's initialisation; 0 here.
extern int32_t g_bIsIA64Host;
extern int32_t g_MacOSXi386;

// The image size of the port's chip: 256 bytes up to chip family 7, else 512.
uint32_t HbaNvramSize(const SDMDevice *device);

// Reads the port's NVRAM (mode 0 into DeviceInitialNVRAM's place of
// decoding, mode 1 into DeviceCurrentNVRAM) and fills the record; 8 no
// device or a mode other than 0 and 1 (nothing read), 61 device 0x2431,
// else the read's status.
int32_t GetHBAParamsInfo(SDMDevice *device, HBAParamsInfo *record, void *reserved, uint32_t mode);
// Under the adapter's change lock, reads the port's NVRAM again into
// DeviceCurrentNVRAM, writes the record's writable members into it (those
// that differ from the image the record was read from, when this process
// read it: see DecodedNvram), stores and activates it: 0 (also when a
// reboot is needed, the reload having failed included: the flag of
// IsNoRebootRequired is then 0), 8, 66, 81 the NVRAM could not be read, 82
// (also when another process changes the adapter).
// A failed store re-reads DeviceCurrentNVRAM.
int32_t UpdateHBAParameters(SDMDevice *device, const HBAParamsInfo *record);
// Commits a whole image under the adapter's change lock after carrying the
// adapter's own data into it, from its images read again there (option 0
// also keeps the boot settings): 0 (also when a reboot is needed, the
// reload having failed included, and when the image stored cannot be read
// again after the commit), 8, 66, 81 (the NVRAM could not be read before
// the commit), 82 (also when another process changes the adapter) or the
// store's status.
int32_t updateNVRam(SDMDevice *device, uint8_t *image, uint32_t size, uint32_t option, uint32_t activate);
int32_t PostVerifyHBAParameter(SDMDevice *device);
int32_t PreserveNvramData(SDMDevice *device, uint8_t *image, uint32_t option);
int32_t PreserveFirmwareNVRAMData(int32_t chip4Gb, uint8_t *image, const uint8_t *source);
int32_t PreserveAltWWNNVRAMData(uint8_t *image, const uint8_t *source);
int32_t PreserveMACAddressNVRAMData(uint8_t *image, const uint8_t *source);
int32_t DetectMiniPortDriverType(void *unused);
int32_t DetectMiniPortDriverTypeForSingleAdapter(void *unused);
// 1 for a version text of 6.3 or later; the text is split in place.
int32_t isFlashFixedLinuxVersion(char *text);

}  // extern "C"

namespace hbacore {

// The NVRAM selector of the image the port holds: SD_NVRAM_NEXT on two
// copies whose image status names the copy the driver does not use yet (a
// commit the firmware has not loaded: the image the adapter takes at its
// next start), else SD_NVRAM_CURRENT.
uint32_t HeldNvramKind(SDMDevice *device);

// Reads a port's NVRAM again for a change, under the adapter's change lock
// (core/AdapterChangeLock.h) held by the caller: the current image into
// DeviceCurrentNVRAM and the image the adapter started with (where a commit
// takes the port's names from) into DeviceInitialNVRAM; on two NVRAM copies
// whose image status names the copy the driver does not use yet (a commit
// the firmware has not loaded), that copy is the current image. False, with both
// buffers as they were, when a read fails or gives an image without the
// signature (a zero or blank one). The current image is checked only with
// currentSigned (an edit of it); a whole new image (a restore, a file) may
// replace any.
bool ReadNvramForChange(SDMDevice *device, bool currentSigned);

// The image the port's record was last read from (GetHBAParamsInfo,
// GetBootDeviceInfo) in this process: a commit of a record changes only the
// variables whose values differ from it, so that what another process
// committed since stays. False when no record of the port was read.
void RememberDecodedNvram(const SDMDevice *device, const uint8_t *image, uint32_t size);
bool DecodedNvram(const SDMDevice *device, uint8_t *image, uint32_t size);

// The read of a port's NVRAM after a change was stored (PostVerifyHBAParameter):
// a read that fails changes nothing of what the adapter holds, so it is logged
// under the caller's name and DeviceCurrentNVRAM keeps the image stored. The
// read's status.
int32_t RefreshAfterStoredChange(SDMDevice *device, const char *caller);

}  // namespace hbacore
