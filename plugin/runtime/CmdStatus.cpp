// Status texts shared by the namespaces.
#include "plugin/runtime/CmdStatus.h"

#include "core/AdapterChangeLock.h"
#include "plugin/runtime/CommonStrings.h"

const char *LookupStatusText(const CmdStatusText *table, size_t count, CmdStatus status) {
  // A change that failed because another process kept its adapter says so,
  // whatever the failure status of its command.
  if (status != CMD_SUCCESS && hbacore::AdapterChangeLock::Refused()) return kStrChangeInProgress;
  for (size_t i = 0; table && i < count; ++i)
    if (table[i].status == status) return table[i].text;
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
    {CMD_ADAPTER_NOT_SUPPORTED, cstr::kNotSupportedAdapter},
};
const size_t kCommonStatusTextCount = sizeof kCommonStatusTexts / sizeof kCommonStatusTexts[0];

const CmdStatusText kAdapterStatusTexts[] = {
    {CMD_SUCCESS, cstr::kSuccess},
    {CMD_PARAM_ERROR, kStrInvalidNumberOfParameters},
    {CMD_INVALID_PARAM, cstr::kInvalidParameter},
    {CMD_FLASH_UPDATE_ERROR, cstr::kFlashUpdateError},
    {CMD_HOST_NOT_FOUND, cstr::kHostNotFound},
    {CMD_COMPONENT_VALIDATION_FAILED, cstr::kComponentValidation},
    {CMD_INVALID_DATA, kStrInvalidData},
    {CMD_INVALID_SERIAL, kStrInvalidSerialNumber},
    {CMD_FILE_NOT_FOUND, cstr::kFileNotFound},
    {CMD_ADAPTER_NOT_FOUND, cstr::kAdapterNotFound},
    {CMD_FILE_OPEN_ERROR, cstr::kFileOpenError},
    {CMD_FILE_NOT_VALID, cstr::kFileNotValid},
    {CMD_FILE_READ_ERROR, cstr::kFileReadError},
    {CMD_INVALID_SSID, cstr::kInvalidSsid},
    {CMD_CORRUPTED_FILE, cstr::kCorruptedFile},
    {CMD_INVALID_FILE_SIZE, cstr::kInvalidFileSize},
    {CMD_CHECKSUM_ERROR, cstr::kChecksumError},
    {CMD_INVALID_SIGNATURE, cstr::kInvalidSignature},
    {CMD_LOCKDOWN, cstr::kFlashLockdown},
    {CMD_NOT_SUPPORTED_ADAPTER, cstr::kNotSupportedAdapter},
    {CMD_MEMORY_ERROR, cstr::kMemoryError},
    {CMD_MAINTENANCE_MODE, cstr::kMaintenanceMode},
    {CMD_UPDATE_IN_PROGRESS, kStrUpdateInProgress},
    {CMD_ADAPTER_NOT_SUPPORTED, cstr::kNotSupportedAdapter},
};
const size_t kAdapterStatusTextCount = sizeof kAdapterStatusTexts / sizeof kAdapterStatusTexts[0];

const CmdStatusText kAdapterInfoStatusTexts[] = {
    {CMD_INVALID_PARAM, cstr::kInvalidParameter},   {CMD_HOST_NOT_FOUND, cstr::kHostNotFound},
    {CMD_FILE_NOT_FOUND, cstr::kFileNotFound},      {CMD_ADAPTER_NOT_FOUND, cstr::kAdapterNotFound},
    {CMD_MEMORY_ERROR, cstr::kMemoryError},
};
const size_t kAdapterInfoStatusTextCount = sizeof kAdapterInfoStatusTexts / sizeof kAdapterInfoStatusTexts[0];

const CmdStatusText kAdapterPersonalityStatusTexts[] = {
    {CMD_INVALID_PARAM, cstr::kInvalidParameter},
    {CMD_READ_FAILED, "Failed, Personality read failed"},
    {CMD_HOST_NOT_FOUND, cstr::kHostNotFound},
    {CMD_WRITE_FAILED, "Failed, Personality change failed"},
    {CMD_ADAPTER_NOT_FOUND, cstr::kAdapterNotFound},
    {CMD_PERSONALITY_NOT_ALLOWED, cstr::kPersonalityNotAllowed},
    {CMD_NOT_SUPPORTED_ADAPTER, cstr::kNotSupportedAdapter},
    {CMD_NOT_SUPPORTED_VPORT, cstr::kNotSupportedVport},
    {CMD_MAINTENANCE_MODE, cstr::kMaintenanceMode},
};
const size_t kAdapterPersonalityStatusTextCount =
    sizeof kAdapterPersonalityStatusTexts / sizeof kAdapterPersonalityStatusTexts[0];

const CmdStatusText kAdapterFlashInfoStatusTexts[] = {
    {CMD_INVALID_PARAM, cstr::kInvalidParameter},
    {CMD_READ_FAILED, "Failed, Flash Info read failed"},
    {CMD_HOST_NOT_FOUND, cstr::kHostNotFound},
    {CMD_FILE_NOT_FOUND, cstr::kFileNotFound},
    {CMD_ADAPTER_NOT_FOUND, cstr::kAdapterNotFound},
    {CMD_INVALID_SIGNATURE, cstr::kInvalidSignature},
    {CMD_NOT_SUPPORTED_ADAPTER, cstr::kNotSupportedAdapter},
    {CMD_MEMORY_ERROR, cstr::kMemoryError},
};
const size_t kAdapterFlashInfoStatusTextCount =
    sizeof kAdapterFlashInfoStatusTexts / sizeof kAdapterFlashInfoStatusTexts[0];
