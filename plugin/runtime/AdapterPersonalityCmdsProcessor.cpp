#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterPersonalityCmdsProcessor.h"

#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

constexpr char kClass[] = "AdapterPersonalityCmdsProcessor";
constexpr char kStrAdapterPersonality[] = "AdapterPersonality";
constexpr char kStrPersonality[] = "Personality";
// A personality's code is the place of its word among the words of set's
// personality (FC 0, CNA 1).
constexpr uint8_t kPersonalityFc = 0;
constexpr uint8_t kPersonalityCna = 1;
constexpr ZDUAPI_STATUS kLibraryMaintenanceMode = 150;

// Interface type of the node property: 3 is an NPIV virtual port.
constexpr size_t kNodeInterfaceType = 248;
constexpr uint16_t kVirtualPortInterface = 3;

bool IsVirtualPort(const CoreProtocolEntry *fc) {
  const uint8_t *node = fc->Device.DeviceNodeProperty;
  return static_cast<uint16_t>(node[kNodeInterfaceType] | node[kNodeInterfaceType + 1] << 8) ==
         kVirtualPortInterface;
}

const grammar::Param &Personalities() {
  return *grammar::FindParam(grammar::VerbOf("adapter.personality", "set"), "personality");
}

std::string PersonalityWord(uint8_t personality) {
  const std::string word = grammar::WordAt(Personalities(), personality);
  return word.empty() ? cstr::kUnknown : word;
}

// The usage texts are not traced.
const VerbRow kRows[] = {
    {"get", "{verb} [adapter identifier]", "CmdGet", CMD_WORKER(&AdapterPersonalityCmdsProcessor::CmdGetCommon)},
    {"set", "{verb} [adapter identifier]", "CmdSet", CMD_WORKER(&AdapterPersonalityCmdsProcessor::CmdSetCommon)},
};
const VerbTable kTable = MakeVerbTable("adapter.personality", kClass, "Adapter personality", kRows, false);

}  // namespace

AdapterPersonalityCmdsProcessor::AdapterPersonalityCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(AdapterPersonalityCmdsProcessor), &kTable) {}

CmdStatus AdapterPersonalityCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  static const char kFn[] = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CoreProtocolEntry *nic = nullptr, *fc = nullptr, *iscsi = nullptr;
  CmdStatus r = optwords::RefuseStrayOptions(kClass, "get", words)
                    ? CMD_INVALID_PARAM
                    : AdapterCmdsProcessor::GetPhyPortFromAdapterString(words, &adapter, &port, &nic, &fc, &iscsi);
  if (r != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get phy port failed err=%d", kClass, kFn, static_cast<int>(r));
    DisplayError(r, mode, false, false);
    return r;
  }
  if (IsVirtualPort(fc)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", kClass, kFn);
    DisplayError(CMD_NOT_SUPPORTED_VPORT, mode, false, false);
    return CMD_NOT_SUPPORTED_VPORT;
  }
  const HbaDeviceChipProperty chip = ChipPropertyOf(fc->Device.DeviceChipProperty);
  uint8_t personality = kPersonalityFc;
  if (IsOrviaFamily(chip)) {
    if (ZDUAPI_GetPersonalityType(&fc->Device, &personality) != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: failed to read personality", kClass, kFn);
      DisplayError(CMD_READ_FAILED, mode, false, false);
      return CMD_READ_FAILED;
    }
  } else if (IsBrenlowDevice(chip) || IsK9TDevice(chip)) {
    personality = kPersonalityCna;
  }
  DisplayAdapterPersonality(personality, mode, false, false);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return CMD_SUCCESS;
}

CmdStatus AdapterPersonalityCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  static const char kFn[] = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CoreProtocolEntry *nic = nullptr, *fc = nullptr, *iscsi = nullptr;
  // A personality word other than FC and CNA is refused before anything is
  // asked of the adapter.
  CmdStatus r = optwords::RefuseWords(kClass, grammar::VerbOf("adapter.personality", "set"), words)
                    ? CMD_INVALID_PARAM
                    : AdapterCmdsProcessor::GetPhyPortFromAdapterString(words, &adapter, &port, &nic, &fc, &iscsi);
  auto refuse = [&](CmdStatus status) {
    DisplayError(status, mode, true, false);
    return status;
  };
  if (r != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get phy port failed err=%d", kClass, kFn, static_cast<int>(r));
    return refuse(r);
  }
  if (!IsOrviaFamily(ChipPropertyOf(fc->Device.DeviceChipProperty))) {
    TraceLogLevel(1, "%s::%s: feature not supported for this adapter", kClass, kFn);
    return refuse(CMD_NOT_SUPPORTED_ADAPTER);
  }
  if (IsVirtualPort(fc)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", kClass, kFn);
    return refuse(CMD_NOT_SUPPORTED_VPORT);
  }
  if (ZDUAPI_CheckOrviaPersonalityChangeOption(&fc->Device) != 1) {
    TraceLogLevel(1, "%s::%s: personality change by user not supported", kClass, kFn);
    return refuse(CMD_PERSONALITY_NOT_ALLOWED);
  }
  // The personality word is required: without it there is nothing to set.
  if (words.size() < 2 || words[1].empty()) {
    TraceLogLevel(1, "%s::%s: personality missing", kClass, kFn);
    optwords::ReportMissingWord(kClass, grammar::VerbOf("adapter.personality", "set"), words);
    return refuse(CMD_INVALID_PARAM);
  }
  const uint8_t requested =
      grammar::WordIndex(Personalities(), words[1]) == kPersonalityCna ? kPersonalityCna : kPersonalityFc;
  uint8_t current = 0;
  if (ZDUAPI_GetPersonalityType(&fc->Device, &current) != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: failed to read personality", kClass, kFn);
    return refuse(CMD_READ_FAILED);
  }
  if (requested != current) {
    const ZDUAPI_STATUS s = ZDUAPI_ChangePersonalityType(&fc->Device, requested);
    if (s != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: failed to change personality", kClass, kFn);
      return refuse(s == kLibraryMaintenanceMode ? CMD_MAINTENANCE_MODE : CMD_WRITE_FAILED);
    }
  }
  DisplayAdapterPersonality(requested, mode, true, true);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
  return CMD_SUCCESS;
}

void AdapterPersonalityCmdsProcessor::DisplayAdapterPersonality(uint8_t personality, int mode, bool showReboot,
                                                                bool reboot) {
  static const char kFn[] = "DisplayAdapterPersonality";
  TraceLogLevel(1, "%s::%s: Entered", kClass, kFn);
  const std::string word = PersonalityWord(personality);
  BeginOutput(mode);
  BeginStructure(kStrAdapterPersonality);
  if (showReboot) WriteBoolField(cstr::kRebootRequired, reboot);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteStringField(kStrPersonality, word.c_str());
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, kFn, kStrPersonality, word.c_str());
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, kFn);
}

void AdapterPersonalityCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot) {
  static const ErrorDocument kDoc = {kClass, kStrAdapterPersonality, nullptr, kStrPersonality, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kAdapterPersonalityStatusTexts, status),
                     showReboot ? &reboot : nullptr);
}
