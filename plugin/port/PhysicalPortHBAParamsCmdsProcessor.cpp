// The port HBA parameters namespace: get, restoreDefaults, save and help,
// with their text twins.
#include "plugin/port/PhysicalPortHBAParamsCmdsProcessor.h"

#include <cstring>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "zduapi/src/FCFileBackEnds.h"

namespace {

constexpr char kClass[] = "PhysicalPortHBAParamsCmdsProcessor";
constexpr char kStrInfo[] = "HBAParametersInfo";
constexpr char kStrRestore[] = "RestoreDefaultsInfo";
constexpr char kStrSave[] = "HBAParametersSave";
constexpr char kStrList[] = "HBAParametersList";
constexpr char kStrField[] = "HBAParameters";
constexpr char kStrLoopOnly16[] =
    "Failed, Connection Options value Loop_Only not supported for data rate value 16 Gbps and above";
constexpr char kStrDelayForMode0[] =
    "Failed, Interrupt Delay Timer value > 0 not supported for Operation Mode value Interrupt_For_Every_I/O_Completion";
constexpr char kStrReadFailed[] = "Failed, NVRAM read failed";
constexpr char kStrUpdateFailed[] = "Failed, NVRAM update failed";
constexpr char kStrReadOnly[] = "Failed, Read-Only parameter";

constexpr size_t kAuxiliarySize = 96;

// Statuses of the parameter edit that have texts of their own here.
constexpr CmdStatus kDelayForMode0 = 17;
constexpr CmdStatus kLoopOnlyAtHighRate = 18;
constexpr CmdStatus kReadOnlyParameter = 47;

const StatusTexts kErrorTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                  CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE,
                                  CMD_NOTHING_STAGED, CMD_FILE_OPEN_ERROR, CMD_MEMORY_ERROR},
                                 {{CMD_READ_FAILED, kStrReadFailed},
                                  {kDelayForMode0, kStrDelayForMode0},
                                  {kLoopOnlyAtHighRate, kStrLoopOnly16},
                                  {CMD_WRITE_FAILED, kStrUpdateFailed},
                                  {kReadOnlyParameter, kStrReadOnly}}};

// The save's table: the edit's, and a file that is not there (the adapter's
// NVRAM template, named on stderr) told apart from one that cannot be
// written.
const StatusTexts kSaveTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
                                 CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE,
                                 CMD_NOTHING_STAGED, CMD_FILE_OPEN_ERROR, CMD_FILE_NOT_FOUND, CMD_MEMORY_ERROR},
                                kErrorTexts.own};

// The restore's table: the two edit refusals have no text of their own.
const StatusTexts kRestoreTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_VPORT,
     CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, kStrReadFailed}, {CMD_WRITE_FAILED, kStrUpdateFailed}, {kReadOnlyParameter, kStrReadOnly}}};

const char *Flag(uint32_t v) { return v ? cstr::kTrue : cstr::kFalse; }

// A failed save: the file that could not be made or written, the adapter's
// NVRAM template that the installation does not hold, a board the
// supported-adapter list does not enable, else the read of the adapter's
// parameters.
CmdStatus SaveStatusFromLibrary(ZDUAPI_STATUS e) {
  switch (e) {
    case 40: return CMD_MEMORY_ERROR;
    case 101: return CMD_FILE_OPEN_ERROR;
    case 102: return CMD_FILE_NOT_FOUND;
    case 114: return CMD_ADAPTER_NOT_FOUND;
    case 121: return CMD_NOT_SUPPORTED_ADAPTER;
    default: return portcmd::FromLibrary(e, CMD_READ_FAILED);
  }
}

// The word of a code of the record, "Unknown" for a code no word has.
std::string CodeText(const char *option, uint32_t code) {
  const std::string word = PhysicalPortHBAParamsCmdsProcessor::WordOfCode(option, code);
  return word.empty() ? cstr::kUnknown : word;
}

std::string DataRateText(uint32_t v, bool orviaCna) {
  if (v == 5 && orviaCna) return "10_Gbps";
  return CodeText("data-rate", v);
}

using portcmd::FromLibrary;

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortHBAParamsCmdsProcessor::CmdGetCommon)},
    {"setFile", "{verb}", "CmdSetFile", CMD_WORKER(&PhysicalPortHBAParamsCmdsProcessor::CmdSetFileCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortHBAParamsCmdsProcessor::CmdSetCommon)},
    {"restoreDefaults", "{verb}", "CmdRestoreDefaults",
     CMD_WORKER(&PhysicalPortHBAParamsCmdsProcessor::CmdRestoreDefaultsCommon)},
    {"save", "{verb}", "CmdSave", CMD_WORKER(&PhysicalPortHBAParamsCmdsProcessor::CmdSaveCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.hbaparams", "PhysicalPortHBAParamsCmdsProcessor", "hbaparams", kVerbs);

}  // namespace

PhysicalPortHBAParamsCmdsProcessor::PhysicalPortHBAParamsCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortHBAParamsCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::ResolvePort(CmdWords &words, const char *fn, ZDUAPISDMDevice *&device) {
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &entry);
  if (status != CMD_SUCCESS) return status;
  device = &entry->Device;
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : ResolvePort(words, fn, device);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  HBAParamsInfo params;
  status = ReadAdapterParams(device, params, fn, "");
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  DisplayHBAParamsInfo(*device, mode, false, false, params);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::ReadAdapterParams(ZDUAPISDMDevice *device, HBAParamsInfo &params,
                                                                const char *fn, const char *when) {
  memset(&params, 0, sizeof params);
  uint8_t auxiliary[kAuxiliarySize];
  memset(auxiliary, 0, sizeof auxiliary);
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file%s", kClass, fn, kLibraryOutputFile, when);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_GetHBAParamsInfo(device, &params, auxiliary, 0);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get HBA Params Info failed err=%d", kClass, fn, static_cast<int>(e));
    return FromLibrary(e, CMD_READ_FAILED);
  }
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CmdRestoreDefaultsCommon(CmdWords &words, int mode) {
  const char *fn = "CmdRestoreDefaultsCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.hbaparams", "restoreDefaults"), words)
                         ? CMD_INVALID_PARAM
                         : ResolvePort(words, fn, device);
  if (status != CMD_SUCCESS) {
    DisplayRestoreDefaultsError(status, mode, true, false);
    return status;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplayRestoreDefaultsError(CMD_FILE_NOT_FOUND, mode, true, false);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_RestoreDefaultNVRAM(device);
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Restore Default HBA Params failed err=%d", kClass, fn, static_cast<int>(e));
    status = FromLibrary(e, CMD_WRITE_FAILED);
    DisplayRestoreDefaultsError(status, mode, true, false);
    return status;
  }
  uint8_t required = 1;
  const ZDUAPI_STATUS r = ZDUAPI_IsRebootRequired(&required);
  if (r != ZDUAPI_SUCCESS) TraceLogLevel(1, "%s::%s: Get Reboot Required failed err=%d", kClass, fn, static_cast<int>(r));
  BeginOutput(mode);
  BeginStructure(kStrRestore);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteBoolField(cstr::kRebootRequired, r != ZDUAPI_SUCCESS || required != 0);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortHBAParamsCmdsProcessor::CmdSaveCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSaveCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  ZDUAPISDMDevice *device = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.hbaparams", "save"), words)
                         ? CMD_INVALID_PARAM
                         : ResolvePort(words, fn, device);
  if (status != CMD_SUCCESS) {
    DisplaySaveError(status, mode);
    return status;
  }
  // Without a file name there is nothing to write to.
  if (words.size() < 2 || words[1].empty()) {
    TraceLogLevel(1, "%s::%s: File name missing", kClass, fn);
    optwords::ReportCause(kClass, "the file name is missing");
    DisplaySaveError(CMD_INVALID_PARAM, mode);
    return CMD_INVALID_PARAM;
  }
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
    DisplaySaveError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  const ZDUAPI_STATUS e = ZDUAPI_SaveSingleAdapterNVRAMToFile(device, words[1].c_str());
  redirect.End();
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Save NVRAM to file failed err=%d", kClass, fn, static_cast<int>(e));
    status = SaveStatusFromLibrary(e);
    if (status == CMD_NOT_SUPPORTED_ADAPTER) portcmd::ReportBoardNotEnabled(kClass, *device);
    DisplaySaveError(status, mode);
    return status;
  }
  BeginOutput(mode);
  BeginStructure(kStrSave);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortHBAParamsCmdsProcessor::DisplayHBAParamsInfo(const ZDUAPISDMDevice &device, int mode,
                                                              bool showReboot, bool rebootRequired,
                                                              HBAParamsInfo params) {
  const char *fn = "DisplayHBAParamsInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const HbaDeviceChipProperty chip = ChipPropertyOf(device.DeviceChipProperty);
  const bool cna = IsCnaFamily(chip), k9t = IsK9TDevice(chip), orviaCna = IsOrviaCnaFamily(chip);
  const bool hscm = IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip);
  auto text = [&](const char *label, const char *value) {
    WriteStringField(label, value);
    TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, label, value);
  };
  auto number = [&](const char *label, uint32_t value) {
    WriteIntField(label, value, INT_UNSIGNED32);
    TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, label, static_cast<int>(value));
  };
  BeginOutput(mode);
  BeginStructure(kStrInfo);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  if (showReboot) WriteBoolField(cstr::kRebootRequired, rebootRequired);
  BeginField(kStrField);
  BeginList(LIST_STRUCTURE);
  BeginStructure(kStrList);
  text("Connection Options", CodeText("connection-options", params.ConnetionOptions).c_str());
  text("Data Rate", DataRateText(params.DataRate, orviaCna).c_str());
  text("Operation Mode", k9t ? cstr::kNa : CodeText("operation-mode", params.OperationMode).c_str());
  number("Frame Size", params.FrameSize);
  text("Enable Hard Loop Id", cna ? cstr::kNa : Flag(params.EnableHardLoopId));
  number("Hard Loop Id", cna ? 0 : params.HardLoopId);
  number("Loop Reset Delay In Seconds", params.LoopResetDelay);
  number("Interrupt Delay Timer In 100us", k9t ? 0 : params.InterruptDelayTimer);
  number("Execution Throttle", orviaCna ? 0 : params.ExecutionThrottle);
  number("Login Retry Count", params.LoginRetryCount);
  number("Port Down Retry Count", params.PortDownRetryCount);
  number("Link Down Timeout In Seconds", params.LinkDownTimeout);
  number("Luns Per Target", params.MaxLunsPerTarget);
  text("Enable LR", IsVcx4GbFamily(chip) || k9t ? cstr::kNa : Flag(params.EnableLRBit));
  text("Enable Host Hba Bios", params.DisableBIOS == 0 ? cstr::kTrue : cstr::kFalse);
  text("Enable Fc Tape Support", Flag(params.EnableFibreChannelTapeSupport));
  text("Enable Lip Full Login", cna ? cstr::kNa : Flag(params.EnableLipFullLogin));
  text("Enable Target Reset", Flag(params.EnableTargetReset));
  text("Enable Fabric Assigned WWN",
       IsVcx4GbFamily(chip) || IsVcx8GbFamily(chip) || cna ? cstr::kNa : Flag(params.EnableFabricAssignWWN));
  text("Enable HSCM", !hscm ? cstr::kNa : params.DisableSCM == 0 ? cstr::kTrue : cstr::kFalse);
  text("Virtual Lane", IsDovoFamily(chip) ? Flag(params.EnableVirtualLane) : cstr::kNa);
  EndStructure();
  EndList();
  EndField();
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

void PhysicalPortHBAParamsCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot, bool rebootRequired) {
  static const ErrorDocument kDoc = {kClass, kStrInfo, kStrField, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kErrorTexts, status), showReboot ? &rebootRequired : nullptr);
}

void PhysicalPortHBAParamsCmdsProcessor::DisplayRestoreDefaultsError(CmdStatus status, int mode, bool showReboot,
                                                                     bool rebootRequired) {
  const char *text = LookupStatusText(kRestoreTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrRestore);
  if (showReboot) WriteBoolField(cstr::kRebootRequired, rebootRequired);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::DisplayRestoreDefaultsError: %s=%s", kClass, cstr::kMessage, text);
  EndStructure();
  EndOutput();
}

void PhysicalPortHBAParamsCmdsProcessor::DisplaySaveError(CmdStatus status, int mode) {
  const char *text = LookupStatusText(kSaveTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrSave);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::DisplaySaveError: %s=%s", kClass, cstr::kMessage, text);
  EndStructure();
  EndOutput();
}
