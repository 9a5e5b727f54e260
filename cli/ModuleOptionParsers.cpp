// The sub-parsers of the SFP module firmware update and of the NVRAM
// programming options, and the grammars of the two commands that use them.
// Image files are only sized and validated, never changed.
#include "cli/ModuleOptionParsers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/ParseMessage.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "diag/EdcFirmware.h"
#include "diag/SfpModuleFirmware.h"
#include "diag/UserEdcOptions.h"
#include "nvram/NvramSettings.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr size_t kMaxImagePath = 259;
constexpr size_t kMaxEdcPath = 255;
constexpr uint16_t kEdcDefaultAddress = 0xA0;
constexpr size_t kMaxProgramWord = 32;

int refuse(int status, const char *message) {
  hbacore::SetParseError("%s", message);
  return status;
}

// A hexadecimal word: its first eight characters without any 'x'.
int64_t hexWord(const char *value) {
  char digits[9] = {0};
  size_t n = 0;
  for (size_t i = 0; i < 8 && value[i]; ++i)
    if (value[i] != 'x' && value[i] != 'X') digits[n++] = value[i];
  return HexToLong(digits);
}

uint8_t hexByte(const char *value) { return static_cast<uint8_t>(hexWord(value)); }

// The size of an image file named on the command line: 0 with the size, or
// the refusal (1 cannot open, 13 corrupted, 135 a path longer than the
// record holds, -1 empty or too large, any other status of the size read).
int imageFileSize(const char *path, size_t maxPath, const char *who, uint32_t &size) {
  if (strlen(path) > maxPath) return hbacore::RefuseOperand(hbacore::kCmdOperandRefused, path);
  long bytes = 0;
  const int sized = getFileSize(path, &bytes);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: file size=%ld", who, bytes);
  if (sized == 1) {
    hbacore::SetParseError("Unable to open file '%s' for reading!", path);
    return 1;
  }
  if (sized == 13) {
    hbacore::SetParseError("Selected file (%s) appears to be corrupted!", path);
    return 13;
  }
  if (sized != 0 || bytes <= 0 || bytes > UINT32_MAX) {
    bParseErr = 1;
    return sized != 0 ? sized : -1;
  }
  size = static_cast<uint32_t>(bytes);
  return 0;
}

SfpUpdateOptions *sfpOptions(void) {
  if (!g_ptrSfpUpdateOptions) {
    g_ptrSfpUpdateOptions = static_cast<SfpUpdateOptions *>(CoreZMalloc(sizeof(SfpUpdateOptions)));
    if (g_ptrSfpUpdateOptions) g_ptrSfpUpdateOptions->VendorId = 2;
  }
  return g_ptrSfpUpdateOptions;
}

int sfpOption(const char *option, const char *value) {
  if (!option || !value) return refuse(134, "Option requires additional input(s)!");
  PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: %s %s", option, value);
  SfpUpdateOptions *record = sfpOptions();
  if (!record) return refuse(115, "Unable to allocate memory!");
  if (hbacore::IsWord(option, {"--vendor"})) {
    const uint8_t vendor = hexByte(value);
    PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: uVendorId=0x%x", vendor);
    if (vendor != 1 && vendor != 2 && vendor != 4) {
      hbacore::SetParseError("Unknown SFP vendor (id = %u)!", vendor);
      return -1;
    }
    record->VendorId = vendor;
    PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: Adding option=%s vendor id=0x%x", option, vendor);
    return 0;
  }
  if (hbacore::IsWord(option, {"--load", "/load"})) {
    uint32_t size = 0;
    if (int rc = imageFileSize(value, kMaxImagePath, "parseSfpUpdateFirmwareCmd", size)) return rc;
    record->FileSize = size;
    snprintf(record->FileName, sizeof record->FileName, "%s", value);
    record->Operation = 244;
    return 0;
  }
  if (hbacore::IsWord(option, {"--type", "/type"})) {
    record->FileType = static_cast<uint8_t>(strtol(value, nullptr, 10));
    PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: Adding option=%s image file type=%d", option,
                   record->FileType);
    return 0;
  }
  if (hbacore::IsWord(option, {"--info", "/info"}) && hbacore::IsWord(value, {"version"})) {
    record->Operation = 246;
    return 0;
  }
  return refuse(137, "Unsupported command line option!");
}

UserEdcOptions *edcOptions(void) {
  if (!g_ptrUserEdcOptions) {
    g_ptrUserEdcOptions = static_cast<UserEdcOptions *>(CoreZMalloc(sizeof(UserEdcOptions)));
    if (g_ptrUserEdcOptions) g_ptrUserEdcOptions->DeviceAddress = kEdcDefaultAddress;
  }
  return g_ptrUserEdcOptions;
}

int edcPath(UserEdcOptions *record, const char *path, uint32_t size, uint16_t operation) {
  if (strlen(path) > kMaxEdcPath) return hbacore::RefuseOperand(hbacore::kCmdOperandRefused, path);
  record->FileSize = size;
  snprintf(record->FilePath, sizeof record->FilePath, "%s", path);
  record->Operation = operation;
  return 0;
}

int edcOption(const char *option, const char *value) {
  if (!option || !value) return refuse(134, "Option requires additional input(s)!");
  UserEdcOptions *record = edcOptions();
  if (!record) return refuse(115, "Unable to allocate memory!");
  PADMLogMessage(CORE_MSG_DEBUG, "parseUserEdcInputs: %s %s", option, value);
  if (hbacore::IsWord(option, {"--devaddr", "/devaddr"})) {
    const int64_t address = hexWord(value);
    PADMLogMessage(CORE_MSG_DEBUG, "parseUserEdcInputs: uValue=0x%llx", static_cast<unsigned long long>(address));
    if (address != 0xA0 && address != 0xA2) {
      hbacore::SetParseError("%s", "Device Address must be 0xA0 or 0xA2!");
      return -1;
    }
    record->DeviceAddress = static_cast<uint16_t>(address);
    return 0;
  }
  if (hbacore::IsWord(option, {"--load", "/load"})) {
    uint32_t size = 0;
    if (int rc = imageFileSize(value, kMaxEdcPath, "parseUserEdcInputs", size)) return rc;
    const int check = checkVitessEdcHexFile(value);
    if (check == kEdcWrongFile) return refuse(kEdcWrongFile, "Incorrect file, please use non-BAV edc firmware file!");
    // A file that cannot be read now is no firmware to load.
    if (check != 0) {
      hbacore::SetParseError("Unable to open file '%s' for reading!", value);
      return 1;
    }
    return edcPath(record, value, size, 14);
  }
  if (hbacore::IsWord(option, {"--save", "/save"})) return edcPath(record, value, 0, 15);
  if (hbacore::IsWord(option, {"--info", "/info"})) {
    const uint16_t operation = hbacore::IsWord(value, {"version"})  ? 16
                               : hbacore::IsWord(value, {"status"}) ? 17
                               : hbacore::IsWord(value, {"config"}) ? 118
                                                                     : 0;
    if (operation) {
      record->Operation = operation;
      return 0;
    }
  }
  return refuse(137, "Unsupported command line option!");
}

const char *serialNumberMessage(int result) {
  switch (result) {
    case 1: return "Error: Missing digits Serial Number!";
    case 2: return "Error: Serial Number must be a 13 characters!";
    case 3: return "Error: Serial Number must be between a00000 - u97151!";
    case 4: return "Error: The last 5 characters of serial number must be numberic values!";
    case 5: return "Error: Serial Number must be less then u97152";
    default: return "Error: Invalid Serial Number!";
  }
}

}  // namespace

extern "C" {

int parseSfpUpdateFirmwareCmd(const char *option, const char *value) {
  PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: Enter...");
  const int result = sfpOption(option, value);
  PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: Return %d", result);
  return result;
}

int parseUserEdcInputs(const char *option, const char *value) {
  const int result = edcOption(option, value);
  if (result == 0) PADMLogMessage(CORE_MSG_DEBUG, "addUserEdcInputs: Adding op=%s value=%s", option, value);
  return result;
}

int validateNOVRAMProgramParam(const char *name) {
  if (hbacore::IsWord(name, {"SerialNo", "SN"})) return 0;
  if (hbacore::IsWord(name, {"MultiPort", "MP"})) return 1;
  return -1;
}

int parseNOVRAMProgramOption(const char *name, const char *value) {
  if (!name || !value || !*name || !*value || strlen(name) > kMaxProgramWord || strlen(value) > kMaxProgramWord) {
    bParseErr = 1;
    return 85;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "parseNOVRAMProgramOption: %s %s", name, value);
  const int index = validateNOVRAMProgramParam(name);
  PADMLogMessage(CORE_MSG_DEBUG, "parseNOVRAMProgramOption: returns index (%d)", index);
  int result;
  if (index < 0) {
    hbacore::SetParseError("Invalid option '%s'!", name);
    result = 85;
  } else if (index == 1) {
    if (!hbacore::IsWord(value, {"0", "1"})) {
      hbacore::SetParseError("Invalid command option (%s=%s)!", name, value);
      result = 85;
    } else {
      result = addOptionForProgrammingNOVRAM("MP", value[0] - '0');
    }
  } else {
    result = validateSerialNumber(value, nullptr, nullptr);
    PADMLogMessage(CORE_MSG_DEBUG, "parseNOVRAMProgramOption: validateSerialNumber returns %d", result);
    if (result != 0) {
      hbacore::SetParseError("%s", serialNumberMessage(result));
      result = 80;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "parseNOVRAMProgramOption: returns %d", result);
  return result;
}

}  // extern "C"

namespace hbacore {

int ParseEdcSfpCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.utility.edc.enable", 0);
  if (bOptionEnable != 0) bFirmwareOptionSFP = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 3) return RefuseNeedsInput();
  const int pairs = (argumentCount - 2) / 2;
  PADMLogMessage(CORE_MSG_DEBUG, "argumentCount=%d", argumentCount);
  PADMLogMessage(CORE_MSG_DEBUG, "count=%d", pairs);
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    PADMLogMessage(CORE_MSG_DEBUG, "Param Name=%s Value=%s", Slot(i), Slot(i + 1));
    if (int status = parseUserEdcInputs(Slot(i), Slot(i + 1))) {
      bParseErr = 1;
      return status;
    }
  }
  return kCmdAccepted;
}

int ParseSfpUpdateCommand(void) {
  bOptionEnable = 1;
  bOptionEnable = PADMPreferenceGetKeyValue("node.sfp.firmware.update.enable", 0);
  if (bOptionEnable != 0) bSfpUpdate = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 4) return RefuseNeedsInput();
  PADMLogMessage(CORE_MSG_DEBUG, "argumentCount=%d", argumentCount);
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  for (int i = 2, pair = 0; i + 1 < argumentCount; i += 2, ++pair) {
    PADMLogMessage(CORE_MSG_DEBUG, "loop = %d: Param Name[%d]=%s Param Name[%d]=%s", pair, i, Slot(i), i + 1,
                   Slot(i + 1));
    if (int status = parseSfpUpdateFirmwareCmd(Slot(i), Slot(i + 1))) {
      bParseErr = 1;
      return status;
    }
  }
  const SfpUpdateOptions *record = GetSfpUpdateOptions();
  if (!record) return kCmdAccepted;
  if (!record->FileName[0]) return RefuseNeedsInput();
  const int valid = CoreValidateSFPFirmwareFile(record->FileName, record->VendorId, nullptr, 1);
  PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: CoreValidateSFPFirmwareFile() returns %d", valid);
  if (valid == 0) return kCmdAccepted;
  if (valid == -18) return refuse(1, "Failed to read the SFP firmware file!");
  if (valid == -22) return refuse(276, "The SFP firmware file has bad checksum!");
  return refuse(278, "The SFP firmware file is not compatible with the current sfp transceiver!");
}

int ParseProgramNvramCommand(void) {
  const int enabled = PADMPreferenceGetKeyValue("node.hba.nvram.program.enable", 0);
  PADMLogMessage(CORE_MSG_DEBUG, "Enable Program NVRAM=%d", enabled);
  // Switched off: refused at once, like every switched-off command.
  if (enabled == 0) {
    bOptionEnable = 0;
    return kCmdSwitchedOff;
  }
  bProgramNVRAM = 1;
  if (bHelp) return kCmdAccepted;
  if (argumentCount < 3 || argumentCount % 2 != 0) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return kCmdNoAdapter;
  PADMLogMessage(CORE_MSG_DEBUG, "Initializing NVRAM table...");
  InitializeParamTable();
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    PADMLogMessage(CORE_MSG_DEBUG, "Param Name=%s Value=%s", Slot(i), Slot(i + 1));
    if (parseNOVRAMProgramOption(Slot(i), Slot(i + 1)) != 0) return RefuseNeedsInput();
  }
  PADMLogMessage(CORE_MSG_DEBUG, "End parsing.!");
  return kCmdAccepted;
}

}  // namespace hbacore
