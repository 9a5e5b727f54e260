// The firmware update verbs of the adapter namespace: a multiboot image, the
// board configuration, the firmware preload table or the PEP configuration
// written into one adapter's flash from a file.
#include <cstring>

#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryLines.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "zduapi/src/FCOptionRomUpdate.h"

namespace {

constexpr char kFn[] = "CmdUpdateCommon";
constexpr int kLibraryStatusUnknownKind = -1;

// One update kind: its library call, the families it serves and its trace lines.
struct UpdateKind {
  ZDUAPI_STATUS (*call)(ZDUAPISDMDevice *, const char *);
  bool (*allowed)(HbaDeviceChipProperty);
  const char *start, *refusal, *success, *error;
};

ZDUAPI_STATUS UpdateMultiboot(ZDUAPISDMDevice *port, const char *path) { return ZDUAPI_doOptionROMUpdate(port, path, 0); }
bool AnyFamily(HbaDeviceChipProperty) { return true; }
bool BoardConfigFamily(HbaDeviceChipProperty c) { return IsOrviaFamily(c) || IsSarnickFamily(c) || IsVarekFamily(c); }
bool PreloadFamily(HbaDeviceChipProperty c) { return IsVcx8GbFamily(c) || BoardConfigFamily(c); }
bool PepFamily(HbaDeviceChipProperty c) { return IsSarnickFamily(c) || IsVarekFamily(c); }

// In the order of the update's kind words (MBI, BrdCfg, FWPreload, PEPCfg).
const UpdateKind kUpdateKinds[] = {
    {UpdateMultiboot, AnyFamily, "Flash update via FC protocol", nullptr,
     "Successfully updated flash on adapter with identifier [%s]", "Error flash update on adapter with identifier [%s]"},
    {ZDUAPI_UpdateSpecificFlashRegionFromFile, BoardConfigFamily, "Board Config update via FC protocol",
     "Board Config update not supported for this adapter",
     "Successfully updated Board Config on adapter with identifier [%s]",
     "Error Board Config update on adapter with identifier [%s]"},
    {ZDUAPI_UpdateAdapterFirmwareTableFromFile, PreloadFamily,
     "FW Preload Table update via FC protocol", "FW Preload table update not supported for this adapter",
     "Successfully updated FW Preload Table on adapter with identifier [%s]",
     "Error FW Preload Table update on adapter with identifier [%s]"},
    {ZDUAPI_UpdateAdapterPEPCfgFromFile, PepFamily, "PEP Config update via FC protocol",
     "PEP Config update not supported for this adapter",
     "Successfully updated PEP Config on adapter with identifier [%s]",
     "Error PEP Config update on adapter with identifier [%s]"},
};

// The library's status in the namespace's numbering.
CmdStatus MapUpdateStatus(int status) {
  switch (status) {
    case 3: return CMD_FILE_NOT_FOUND;
    case 40: return CMD_MEMORY_ERROR;
    case 101: return CMD_FILE_OPEN_ERROR;
    case 102: return CMD_FILE_READ_ERROR;
    case 103: return CMD_FILE_NOT_VALID;
    case 104: return CMD_INVALID_SSID;
    case 105: return CMD_CORRUPTED_FILE;
    case 106: return CMD_INVALID_FILE_SIZE;
    case 107: return CMD_CHECKSUM_ERROR;
    case 108: return CMD_INVALID_DATA;
    case 110: return CMD_INVALID_SERIAL;
    case 111: return CMD_INVALID_SIGNATURE;
    case 113: case 121: return CMD_NOT_SUPPORTED_ADAPTER;
    case 114: return CMD_ADAPTER_NOT_FOUND;
    case 133: return CMD_LOCKDOWN;
    case kLibraryStatusMaintenanceMode: return CMD_MAINTENANCE_MODE;
    case 522: return CMD_COMPONENT_VALIDATION_FAILED;
    case ZDUAPI_UPDATE_ERROR_SESSION_IN_PROGRESS: return CMD_UPDATE_IN_PROGRESS;
    default: return CMD_FLASH_UPDATE_ERROR;
  }
}

}  // namespace

CmdStatus AdapterCmdsProcessor::CmdUpdateCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "AdapterCmdsProcessor::%s: Entered", kFn);
  if (optwords::RefuseWords("AdapterCmdsProcessor", grammar::VerbOf("adapter", "update"), words)) {
    DisplayUpdateInfo(CMD_INVALID_PARAM, mode, false);
    return CMD_INVALID_PARAM;
  }
  if (words.size() < 2) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: Invalid number of arguments", kFn);
    if (words.empty())
      optwords::ReportIdentifier("AdapterCmdsProcessor", "adapter", "", optwords::IdFault::kMissing,
                                 "Adapter_<model>_<serial number>, as the adapter list shows it");
    else
      optwords::ReportMissingWord("AdapterCmdsProcessor", grammar::VerbOf("adapter", "update"), words);
    DisplayUpdateInfo(CMD_PARAM_ERROR, mode, false);
    return CMD_PARAM_ERROR;
  }
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CoreProtocolEntry *nic = nullptr, *fc = nullptr, *iscsi = nullptr;
  CmdStatus r = GetPhyPortFromAdapterString(words, &adapter, &port, &nic, &fc, &iscsi);
  if (r != CMD_SUCCESS) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: GetPhyPortFromAdapterString failed with error=%d", kFn,
                  static_cast<int>(r));
    DisplayUpdateInfo(r, mode, false);
    return r;
  }
  // Without the kind there is nothing to select: refused like too few words.
  if (words.size() < 3) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: Invalid number of arguments", kFn);
    optwords::ReportMissingWord("AdapterCmdsProcessor", grammar::VerbOf("adapter", "update"), words);
    DisplayUpdateInfo(CMD_PARAM_ERROR, mode, false);
    return CMD_PARAM_ERROR;
  }
  const std::string &identifier = words[0], &path = words[1], &kindWord = words[2];
  if (!FileExists(path.c_str())) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: Firmware file [%s] does not exist", kFn, path.c_str());
    DisplayUpdateInfo(CMD_FILE_NOT_FOUND, mode, false);
    return CMD_FILE_NOT_FOUND;
  }
  const HbaDeviceChipProperty chip = ChipPropertyOf(fc->Device.DeviceChipProperty);
  const grammar::Param *kinds = grammar::FindParam(grammar::VerbOf("adapter", "update"), "kind");
  const int place = kinds ? grammar::WordIndex(*kinds, kindWord) : -1;
  const UpdateKind *kind = place >= 0 && static_cast<size_t>(place) < sizeof kUpdateKinds / sizeof kUpdateKinds[0]
                               ? &kUpdateKinds[place]
                               : nullptr;
  int status = kLibraryStatusUnknownKind;
  // The library says why it refuses an image or a board.
  LibraryLines lines;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(4, "AdapterCmdsProcessor::%s: Failed to open %s file", kFn, kLibraryOutputFile);
      DisplayUpdateInfo(CMD_FILE_NOT_FOUND, mode, false);
      return CMD_FILE_NOT_FOUND;
    }
    if (kind && !kind->allowed(chip)) {
      TraceLogLevel(4, "AdapterCmdsProcessor::%s: %s", kFn, kind->refusal);
      optwords::ReportRefusal("AdapterCmdsProcessor", kindWord, "an update this adapter's family does not take");
      redirect.End();
      DisplayUpdateInfo(CMD_NOT_SUPPORTED_ADAPTER, mode, false);
      return CMD_NOT_SUPPORTED_ADAPTER;
    }
    if (kind) {
      TraceLogLevel(1, "AdapterCmdsProcessor::%s: %s", kFn, kind->start);
      status = static_cast<int>(kind->call(&fc->Device, path.c_str()));
      std::string line = std::string("AdapterCmdsProcessor::%s: ") + (status == 0 ? kind->success : kind->error);
      TraceLogLevel(1, line.c_str(), kFn, identifier.c_str());
    }
  }
  if (status == 0 || status == 201) {
    TraceLogLevel(1, "AdapterCmdsProcessor::%s: Update operation successful", kFn);
    const bool dualBank = IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip);
    const bool reboot = !(status == 0 && kind == &kUpdateKinds[0] && dualBank);
    DisplayUpdateInfo(CMD_SUCCESS, mode, reboot);
    return CMD_SUCCESS;
  }
  TraceLogLevel(4, "AdapterCmdsProcessor::%s: Update operation failed. uReturnCode=%d", kFn, status);
  if (!lines.Last().empty()) optwords::ReportCause("AdapterCmdsProcessor", lines.Last());
  r = MapUpdateStatus(status);
  DisplayUpdateInfo(r, mode, false);
  return r;
}

void AdapterCmdsProcessor::DisplayUpdateInfo(CmdStatus status, int mode, bool rebootRequired) {
  TraceLogLevel(1, "AdapterCmdsProcessor::%s: Entered", "DisplayUpdateInfo");
  const char *text = LookupStatusText(kAdapterStatusTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrFlashUpdate);
  WriteBoolField(cstr::kRebootRequired, rebootRequired);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "AdapterCmdsProcessor::%s: %s=%s", "DisplayUpdateInfo", cstr::kMessage, text);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "AdapterCmdsProcessor::%s: Exiting", "DisplayUpdateInfo");
}
