// The plug-in's command status numbering, shared by every namespace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

typedef uint32_t CmdStatus;

enum CmdStatusCode : CmdStatus {
  CMD_SUCCESS = 0,
  CMD_NOTHING_DONE = 2,
  CMD_INIT_FAILED = 3,
  CMD_PARAM_ERROR = 4,
  CMD_HELP_REQUESTED = 5,
  CMD_INVALID_PARAM = 6,
  CMD_UNKNOWN_COMMAND = 7,
  CMD_NOT_AVAILABLE = 8,
  CMD_END_PROMPT = 9,
  CMD_QUIT = 10,
  CMD_FLASH_UPDATE_ERROR = 11,
  CMD_BAD_OUTPUT_MODE = 12,
  CMD_READ_FAILED = 13,
  CMD_HOST_NOT_FOUND = 14,
  CMD_NOT_SUPPORTED_BY_SWITCH = 15,
  CMD_COMPONENT_VALIDATION_FAILED = 16,
  CMD_INVALID_DATA = 17,
  CMD_INVALID_SERIAL = 18,
  CMD_FILE_NOT_FOUND = 19,
  CMD_WRITE_FAILED = 20,
  CMD_ADAPTER_NOT_FOUND = 21,
  CMD_FILE_OPEN_ERROR = 22,
  CMD_FILE_NOT_VALID = 23,
  CMD_PERSONALITY_NOT_ALLOWED = 24,
  CMD_FILE_READ_ERROR = 25,
  CMD_INVALID_SSID = 26,
  CMD_CORRUPTED_FILE = 27,
  CMD_TARGET_NOT_FOUND = 28,
  CMD_INVALID_FILE_SIZE = 29,
  CMD_CHECKSUM_ERROR = 30,
  CMD_INVALID_SIGNATURE = 31,
  CMD_LOCKDOWN = 32,
  CMD_DIAG_FAILED = 34,
  CMD_NOT_SUPPORTED_ADAPTER = 35,
  CMD_NOT_SUPPORTED_NVME = 36,
  CMD_STATS_READ_ERROR = 38,
  CMD_NOT_SUPPORTED_BFS = 40,
  CMD_MEMORY_ERROR = 42,
  CMD_LINK_DOWN = 43,
  CMD_NOT_IN_DIAG_MODE = 48,
  CMD_NOT_SUPPORTED_VPORT = 51,
  CMD_FEATURE_DISABLED = 52,
  CMD_NO_BIOS_ROM = 53,
  CMD_NO_UEFI_ROM = 54,
  CMD_SFP_FILE_NOT_SUPPORTED = 57,
  CMD_SFP_VENDOR_NOT_SUPPORTED = 58,
  CMD_SFP_UPDATE_FAILED = 59,
  CMD_MAINTENANCE_MODE = 60,
  CMD_UPDATE_IN_PROGRESS = 61,  // another update of the adapter is in progress
  CMD_NOTHING_STAGED = 62,      // a commit (set) with nothing staged for it
  CMD_HBA_PROVIDER_MISSING = 70,  // the HBA API configuration names no provider of these adapters
  CMD_ADAPTER_NOT_SUPPORTED = 113,
};

// Output modes of the writer.
enum OutputMode : int32_t {
  OUTPUT_NONE = 0,
  OUTPUT_ESXCLI = 1,
  OUTPUT_TEXT = 2,
};

// Library status of a port in maintenance mode; every worker shows it as
// CMD_MAINTENANCE_MODE.
constexpr uint32_t kLibraryStatusMaintenanceMode = 150;

// One row of a status text table.
struct CmdStatusText {
  CmdStatus status;
  const char *text;
};

// The shared column of status texts: the one text a status has wherever a
// namespace shows it the common way.
extern const CmdStatusText kCommonStatusTexts[];
extern const size_t kCommonStatusTextCount;

// A namespace's status texts: the statuses it shows with their shared text and
// the rows whose text is its own. A status in neither is "Failed, Unknown".
// Tables are namespace-scope constants; their lists live as long as they do.
struct StatusTexts {
  std::initializer_list<CmdStatus> shared;
  std::initializer_list<CmdStatusText> own;
};

// The text of a status in a namespace's table.
const char *LookupStatusText(const StatusTexts &table, CmdStatus status);

// The tables of the adapter namespace and its sub-namespaces.
extern const StatusTexts kAdapterStatusTexts;
extern const StatusTexts kAdapterInfoStatusTexts;
extern const StatusTexts kAdapterPersonalityStatusTexts;
extern const StatusTexts kAdapterFlashInfoStatusTexts;
