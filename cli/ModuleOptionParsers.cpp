// The sub-parsers of the SFP module firmware update and of the NVRAM
// programming options, and the grammars of the two commands that use them.
// Image files are only sized and validated, never changed.
#include "cli/ModuleOptionParsers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/EngineServices.h"
#include "cli/ParseMessage.h"
#include "cli/UserParamTables.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "diag/SfpModuleFirmware.h"
#include "nvram/NvramSettings.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr size_t kMaxImagePath = 259;
constexpr size_t kMaxProgramWord = 32;

int refuse(int status, const char *message) {
  hbacore::SetParseError("%s", message);
  return status;
}

// A hexadecimal byte word: its first eight characters without any 'x'.
uint8_t hexByte(const char *value) {
  char digits[9] = {0};
  size_t n = 0;
  for (size_t i = 0; i < 8 && value[i]; ++i)
    if (value[i] != 'x' && value[i] != 'X') digits[n++] = value[i];
  return static_cast<uint8_t>(HexToLong(digits));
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
    if (strlen(value) > kMaxImagePath) return hbacore::RefuseOperand(hbacore::kCmdOperandRefused, value);
    long size = 0;
    const int sized = getFileSize(value, &size);
    PADMLogMessage(CORE_MSG_DEBUG, "parseSfpUpdateFirmwareCmd: file size=%ld", size);
    if (sized == 1) {
      hbacore::SetParseError("Unable to open file '%s' for reading!", value);
      return 1;
    }
    if (sized == 13) {
      hbacore::SetParseError("Selected file (%s) appears to be corrupted!", value);
      return 13;
    }
    if (sized != 0) {
      bParseErr = 1;
      return sized;
    }
    if (size <= 0 || size > UINT32_MAX) {
      bParseErr = 1;
      return -1;
    }
    record->FileSize = static_cast<uint32_t>(size);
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
