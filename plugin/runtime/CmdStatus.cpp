// Status texts shared by the namespaces.
#include "plugin/runtime/CmdStatus.h"

#include "core/AdapterChangeLock.h"
#include "flash/NvramCheck.h"
#include "flash/RegionJournal.h"
#include "nvram/NVMeBootCommit.h"
#include "plugin/runtime/CommonStrings.h"

const char *LookupStatusText(const StatusTexts &table, CmdStatus status) {
  // A change that failed because another process kept its adapter (or its
  // lock could not be made) says so, whatever the failure status of its
  // command.
  if (status != CMD_SUCCESS && hbacore::AdapterChangeLock::Refused())
    return hbacore::AdapterChangeLock::NotMade() ? kStrChangeLockNotMade : kStrChangeInProgress;
  // An NVMe boot configuration commit whose put-back did not take: the
  // adapter holds part of the new configuration (its record kept for the
  // next command), whatever else failed on the way.
  if (status != CMD_SUCCESS && hbacore::NVMeBootNotPutBack()) return hbacore::kNVMeBootNotPutBackText;
  // A one-copy NVRAM write whose image before could not be written back
  // says what the port holds now, whatever command wrote it.
  if (status != CMD_SUCCESS && hbacore::NvramNotRestored()) return hbacore::kNvramNotRestoredText;
  // Likewise a flash region an update could not put back: the adapter holds
  // part of the new image.
  if (status != CMD_SUCCESS && hbacore::FlashNotPutBack()) return hbacore::kFlashNotPutBackText;
  for (const CmdStatusText &row : table.own)
    if (row.status == status) return row.text;
  for (CmdStatus shared : table.shared) {
    if (shared != status) continue;
    for (size_t i = 0; i < kCommonStatusTextCount; ++i)
      if (kCommonStatusTexts[i].status == status) return kCommonStatusTexts[i].text;
  }
  return cstr::kFailedUnknown;
}

const CmdStatusText kCommonStatusTexts[] = {
    {CMD_SUCCESS, cstr::kSuccess},
    {CMD_INVALID_PARAM, cstr::kInvalidParameter},
    {CMD_FLASH_UPDATE_ERROR, cstr::kFlashUpdateError},
    {CMD_BAD_OUTPUT_MODE, cstr::kBadCustomData},
    {CMD_HOST_NOT_FOUND, cstr::kHostNotFound},
    {CMD_NOT_SUPPORTED_BY_SWITCH, cstr::kNotSupportedSwitch},
    {CMD_COMPONENT_VALIDATION_FAILED, cstr::kComponentValidation},
    {CMD_INVALID_DATA, kStrInvalidData},
    {CMD_INVALID_SERIAL, kStrInvalidSerialNumber},
    {CMD_FILE_NOT_FOUND, cstr::kFileNotFound},
    {CMD_ADAPTER_NOT_FOUND, cstr::kAdapterNotFound},
    {CMD_FILE_OPEN_ERROR, cstr::kFileOpenError},
    {CMD_FILE_NOT_VALID, cstr::kFileNotValid},
    {CMD_PERSONALITY_NOT_ALLOWED, cstr::kPersonalityNotAllowed},
    {CMD_FILE_READ_ERROR, cstr::kFileReadError},
    {CMD_INVALID_SSID, cstr::kInvalidSsid},
    {CMD_CORRUPTED_FILE, cstr::kCorruptedFile},
    {CMD_TARGET_NOT_FOUND, cstr::kTargetNotFound},
    {CMD_INVALID_FILE_SIZE, cstr::kInvalidFileSize},
    {CMD_CHECKSUM_ERROR, cstr::kChecksumError},
    {CMD_INVALID_SIGNATURE, cstr::kInvalidSignature},
    {CMD_LOCKDOWN, cstr::kFlashLockdown},
    {CMD_DIAG_FAILED, cstr::kDiagFailed},
    {CMD_NOT_SUPPORTED_ADAPTER, cstr::kNotSupportedAdapter},
    {CMD_NOT_SUPPORTED_NVME, cstr::kNotSupportedNvme},
    {CMD_STATS_READ_ERROR, cstr::kStatsReadError},
    {CMD_NOT_SUPPORTED_BFS, cstr::kNotSupportedBfs},
    {CMD_MEMORY_ERROR, cstr::kMemoryError},
    {CMD_LINK_DOWN, cstr::kLinkDown},
    {CMD_NOT_IN_DIAG_MODE, cstr::kNotInDiagMode},
    {CMD_NOT_SUPPORTED_VPORT, cstr::kNotSupportedVport},
    {CMD_FEATURE_DISABLED, cstr::kFeatureDisabled},
    {CMD_NO_BIOS_ROM, cstr::kNoBiosRom},
    {CMD_NO_UEFI_ROM, cstr::kNoUefiRom},
    {CMD_SFP_FILE_NOT_SUPPORTED, cstr::kSfpFileNotSupported},
    {CMD_SFP_VENDOR_NOT_SUPPORTED, cstr::kSfpVendorNotSupported},
    {CMD_SFP_UPDATE_FAILED, cstr::kSfpUpdateFailed},
    {CMD_MAINTENANCE_MODE, cstr::kMaintenanceMode},
    {CMD_NOTHING_STAGED, cstr::kInvalidRequest},
    {CMD_ADAPTER_NOT_SUPPORTED, cstr::kNotSupportedAdapter},
};
const size_t kCommonStatusTextCount = sizeof kCommonStatusTexts / sizeof kCommonStatusTexts[0];

const StatusTexts kAdapterStatusTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_FLASH_UPDATE_ERROR, CMD_HOST_NOT_FOUND, CMD_COMPONENT_VALIDATION_FAILED,
     CMD_INVALID_DATA, CMD_INVALID_SERIAL, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_OPEN_ERROR,
     CMD_FILE_NOT_VALID, CMD_FILE_READ_ERROR, CMD_INVALID_SSID, CMD_CORRUPTED_FILE, CMD_INVALID_FILE_SIZE,
     CMD_CHECKSUM_ERROR, CMD_INVALID_SIGNATURE, CMD_LOCKDOWN, CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR,
     CMD_MAINTENANCE_MODE, CMD_ADAPTER_NOT_SUPPORTED},
    {{CMD_PARAM_ERROR, kStrInvalidNumberOfParameters}, {CMD_UPDATE_IN_PROGRESS, kStrUpdateInProgress}}};

const StatusTexts kAdapterInfoStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_MEMORY_ERROR}, {}};

const StatusTexts kAdapterPersonalityStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_PERSONALITY_NOT_ALLOWED,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, "Failed, Personality read failed"}, {CMD_WRITE_FAILED, "Failed, Personality change failed"}}};

const StatusTexts kAdapterFlashInfoStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_INVALID_SIGNATURE,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_MEMORY_ERROR},
    {{CMD_READ_FAILED, "Failed, Flash Info read failed"}}};
