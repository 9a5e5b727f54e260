// The message and label constants every unit of the plug-in shows, the
// VPD keyword names and the constants of the adapter namespace.
#pragma once

#include <cstddef>

// Index of each constant in CommonStrings.
enum CommonStringId {
  CS_MESSAGE = 0,
  CS_REBOOT_REQUIRED = 1,
  CS_DATA = 2,
  CS_SUCCESS = 3,
  CS_FAILED = 4,
  CS_UNKNOWN = 5,
  CS_NA = 6,
  CS_NONE = 7,
  CS_RESERVED = 8,
  CS_ENABLED = 9,
  CS_DISABLED = 10,
  CS_WARNING = 11,
  CS_ALARM = 12,
  CS_ERROR = 13,
  CS_ACTIVE = 14,
  CS_YES = 15,
  CS_NO = 16,
  CS_TRUE = 17,
  CS_FALSE = 18,
  CS_ONLINE = 19,
  CS_OFFLINE = 20,
  CS_ADAPTER_NOT_FOUND = 21,
  CS_HOST_NOT_FOUND = 22,
  CS_INVALID_PARAMETER = 23,
  CS_INVALID_REQUEST = 24,
  CS_MEMORY_ERROR = 25,
  CS_FILE_NOT_FOUND = 26,
  CS_FILE_OPEN_ERROR = 27,
  CS_FILE_READ_ERROR = 28,
  CS_FILE_NOT_VALID = 29,
  CS_CORRUPTED_FILE = 30,
  CS_INVALID_FILE_SIZE = 31,
  CS_INVALID_SSID = 32,
  CS_CHECKSUM_ERROR = 33,
  CS_INVALID_SIGNATURE = 34,
  CS_FLASH_UPDATE_ERROR = 35,
  CS_FLASH_LOCKDOWN = 36,
  CS_COMPONENT_VALIDATION = 37,
  CS_PERSONALITY_NOT_ALLOWED = 38,
  CS_NOT_SUPPORTED_ADAPTER = 39,
  CS_NOT_SUPPORTED_VPORT = 40,
  CS_NOT_SUPPORTED_SWITCH = 41,
  CS_NOT_SUPPORTED_NVME = 42,
  CS_NOT_SUPPORTED_BFS = 43,
  CS_FEATURE_DISABLED = 44,
  CS_LINK_DOWN = 45,
  CS_STATS_READ_ERROR = 46,
  CS_NO_BIOS_ROM = 47,
  CS_NO_UEFI_ROM = 48,
  CS_TARGET_NOT_FOUND = 49,
  CS_DIAG_FAILED = 50,
  CS_NOT_IN_DIAG_MODE = 51,
  CS_FIRMWARE_NOT_READY = 52,
  CS_BAD_CUSTOM_DATA = 53,
  CS_SFP_NO_WRAP = 54,
  CS_SFP_UPDATE_FAILED = 55,
  CS_SFP_VENDOR_NOT_SUPPORTED = 56,
  CS_SFP_FILE_NOT_SUPPORTED = 57,
  CS_MAINTENANCE_MODE = 58,
  CS_FAILED_UNKNOWN = 59,
  CS_COUNT = 60,
};

extern const char *const CommonStrings[CS_COUNT];

// Named forms of the constants.
namespace cstr {
constexpr const char kMessage[] = "Message";
constexpr const char kRebootRequired[] = "Reboot Required";
constexpr const char kData[] = "Data";
constexpr const char kSuccess[] = "Success";
constexpr const char kFailed[] = "Failed";
constexpr const char kUnknown[] = "Unknown";
constexpr const char kNa[] = "NA";
constexpr const char kNone[] = "None";
constexpr const char kReserved[] = "Reserved";
constexpr const char kEnabled[] = "Enabled";
constexpr const char kDisabled[] = "Disabled";
constexpr const char kWarning[] = "Warning";
constexpr const char kAlarm[] = "Alarm";
constexpr const char kError[] = "Error";
constexpr const char kActive[] = "Active";
constexpr const char kYes[] = "Yes";
constexpr const char kNo[] = "No";
constexpr const char kTrue[] = "true";
constexpr const char kFalse[] = "false";
constexpr const char kOnline[] = "Online";
constexpr const char kOffline[] = "Offline";
constexpr const char kAdapterNotFound[] = "Failed, Adapter not found";
constexpr const char kHostNotFound[] = "Failed, Host not found";
constexpr const char kInvalidParameter[] = "Failed, Invalid parameter";
constexpr const char kInvalidRequest[] = "Failed, Invalid Request";
constexpr const char kMemoryError[] = "Failed, Memory Error";
constexpr const char kFileNotFound[] = "Failed, File not found";
constexpr const char kFileOpenError[] = "Failed, File Open Error";
constexpr const char kFileReadError[] = "Failed, File read Error";
constexpr const char kFileNotValid[] = "Failed, File not Valid";
constexpr const char kCorruptedFile[] = "Failed, Corrupted File";
constexpr const char kInvalidFileSize[] = "Failed, Invalid File Size";
constexpr const char kInvalidSsid[] = "Failed, Invalid SSID";
constexpr const char kChecksumError[] = "Failed, Checksum Error";
constexpr const char kInvalidSignature[] = "Failed, Invalid Signature";
constexpr const char kFlashUpdateError[] = "Failed, Flash Update Error";
constexpr const char kFlashLockdown[] = "Failed, Flash Update disabled as FW lockdown mode enabled";
constexpr const char kComponentValidation[] = "Failed, Flash Image Components Validation Error";
constexpr const char kPersonalityNotAllowed[] = "Failed, Personality change not allowed for user";
constexpr const char kNotSupportedAdapter[] = "Failed, Feature not supported for this adapter";
constexpr const char kNotSupportedVport[] = "Failed, Feature not supported for virtual port";
constexpr const char kNotSupportedSwitch[] = "Failed, Feature not supported by switch";
constexpr const char kNotSupportedNvme[] = "Failed, Feature not supported for NVMe target";
constexpr const char kNotSupportedBfs[] = "Failed, Feature not supported in Boot-From-SAN mode";
constexpr const char kFeatureDisabled[] = "Failed, Feature disabled on the port";
constexpr const char kLinkDown[] = "Failed, Feature requires link up";
constexpr const char kStatsReadError[] = "Failed, Statistics read error";
constexpr const char kNoBiosRom[] = "Failed, Adapter does not have ROM BIOS";
constexpr const char kNoUefiRom[] = "Failed, Adapter does not have ROM UEFI";
constexpr const char kTargetNotFound[] = "Failed, Target not found";
constexpr const char kDiagFailed[] = "Failed, Diagnostic test failed";
constexpr const char kNotInDiagMode[] = "Failed, Port not in diagnostics mode";
constexpr const char kFirmwareNotReady[] = "Failed, Firmware not ready to execute requested command";
constexpr const char kBadCustomData[] = "Failed, Custom Data should be of 8 chars separated by '-' (hifen)";
constexpr const char kSfpNoWrap[] = "Failed, SFP does not support WRAP capability";
constexpr const char kSfpUpdateFailed[] = "Failed, SFP FW update failed";
constexpr const char kSfpVendorNotSupported[] = "Failed, SFP FW update not supported for this SFP vendor";
constexpr const char kSfpFileNotSupported[] = "Failed, SFP FW file not supported for this SFP";
constexpr const char kMaintenanceMode[] = "Failed, Command not supported when adapter port in maintenance mode";
constexpr const char kFailedUnknown[] = "Failed, Unknown";
}  // namespace cstr

struct VpdKeyword {
  const char *keyword;
  const char *name;
};
// Twelve keywords of a PCI VPD read-only section and an empty end pair.
constexpr size_t kVpdKeywordCount = 13;
extern const VpdKeyword VpdKeywordTable[kVpdKeywordCount];

// Constants of the adapter namespace.
constexpr const char kStrAdapterList[] = "AdapterList";
constexpr const char kStrAdapters[] = "Adapters";
constexpr const char kStrFlashUpdate[] = "FlashUpdate";
constexpr const char kStrInvalidNumberOfParameters[] = "Failed, Invalid Number of parameters";
constexpr const char kStrInvalidData[] = "Failed, Invalid data";
constexpr const char kStrInvalidSerialNumber[] = "Failed, Invalid Serial Number";
// An update found the adapter's flash session held by another update.
constexpr const char kStrUpdateInProgress[] = "Failed, Another flash update of this adapter is in progress";
// A change refused because another process held its adapter past the wait.
constexpr const char kStrChangeInProgress[] = "Failed, Another change of this adapter is in progress";
// A change refused because the system could not make its adapter's lock.
constexpr const char kStrChangeLockNotMade[] = "Failed, The change lock of this adapter could not be made";
