// The adapter namespace and the adapter list.
#include "plugin/runtime/AdapterCmdsProcessor.h"

#include <strings.h>

#include <cstring>

#include "plugin/runtime/AdapterFlashInfoCmdsProcessor.h"
#include "plugin/runtime/AdapterInfoCmdsProcessor.h"
#include "plugin/runtime/AdapterPersonalityCmdsProcessor.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

std::string NextToken(const std::string &text, const char *delimiters, size_t *position) {
  if (!position || *position >= text.size()) return "";
  size_t start = text.find_first_not_of(delimiters, *position);
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of(delimiters, start);
  std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  *position = start + token.size() + 1;
  return token;
}

namespace {
constexpr char kAdapterForm[] = "Adapter_<model>_<serial number>, as the adapter list shows it";
// The information, personality and flash information sub-namespaces (one adapter
// namespace per process).
MultipleCmdsProcessor *gInfo = nullptr;
MultipleCmdsProcessor *gPersonality = nullptr;
MultipleCmdsProcessor *gFlashInfo = nullptr;

// The sub-namespaces follow the table's entries in the list.
const VerbRow kRows[] = {
    {"list", "{verb}", "CmdList", CMD_WORKER(&AdapterCmdsProcessor::CmdListCommon)},
    {"update", "[identifier] [flashfile] [{kind}]", "CmdUpdate", CMD_WORKER(&AdapterCmdsProcessor::CmdUpdateCommon)},
};
const VerbTable kTable = MakeVerbTable("adapter", "AdapterCmdsProcessor", "Adapter", kRows);

}  // namespace

AdapterCmdsProcessor::AdapterCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name,
                                           const std::string &optionWord, const std::string &description,
                                           int usageId, uint32_t flags)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags) {
  FunctionTimer timer("AdapterCmdsProcessor::AdapterCmdsProcessor()");
  gInfo = MakeNamespace<AdapterInfoCmdsProcessor>(this, "adapter.info");
  gPersonality = MakeNamespace<AdapterPersonalityCmdsProcessor>(this, "adapter.personality");
  gFlashInfo = MakeNamespace<AdapterFlashInfoCmdsProcessor>(this, "adapter.flashinfo");
}

AdapterCmdsProcessor::~AdapterCmdsProcessor() {
  FunctionTimer timer("AdapterCmdsProcessor::~AdapterCmdsProcessor()");
  delete gInfo;
  gInfo = nullptr;
  delete gPersonality;
  gPersonality = nullptr;
  delete gFlashInfo;
  gFlashInfo = nullptr;
}

std::vector<CmdProcessor *> *AdapterCmdsProcessor::GetCmdsList() {
  if (m_pCmdsList) return m_pCmdsList;
  CmdsListFromTable(this, m_pCmdsList, kTable);
  for (CmdProcessor *child : {gInfo, gPersonality, gFlashInfo})
    if (child) m_pCmdsList->push_back(child);
  return m_pCmdsList;
}

std::string AdapterCmdsProcessor::AdapterIdentifier(const CoreAdapterEntry *entry) {
  std::string id;
  FormatString(id, "Adapter_%.32s_%.32s", entry->AdapterModel, entry->SerialNumber);
  return id;
}

CmdStatus AdapterCmdsProcessor::CmdListCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "AdapterCmdsProcessor::CmdListCommon: Entered");
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "Invoking Help");
    return CMD_HELP_REQUESTED;
  }
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "AdapterCmdsProcessor::CmdListCommon: List is NULL");
    return CMD_HOST_NOT_FOUND;
  }
  std::vector<std::string> ids;
  for (CoreAdapterEntry *a = list->pHead; a; a = a->pNext) ids.push_back(AdapterIdentifier(a));
  WriteFieldList(mode, kStrAdapterList, kStrAdapters, ids);
  return CMD_SUCCESS;
}

CmdStatus AdapterCmdsProcessor::GetPhyPortFromAdapterString(const CmdWords &words, CoreAdapterEntry **adapter,
                                                            CorePhyPortEntry **port, CoreProtocolEntry **,
                                                            CoreProtocolEntry **fc, CoreProtocolEntry **) {
  TraceLogLevel(1, "AdapterCmdsProcessor::%s: Entered", "GetPhyPortFromAdapterString");
  if (!words.empty() && IsHelpWord(words[0].c_str())) return CMD_HELP_REQUESTED;
  std::string identifier = words.empty() ? "" : words[0];
  size_t position = 0;
  std::string tokens[3];
  const size_t limits[3] = {15, 63, 127};
  for (int i = 0;; ++i) {
    std::string token = NextToken(identifier, "_", &position);
    if (token.empty()) break;
    if (i < 3) tokens[i] = token.substr(0, limits[i]);
  }
  if (strcasecmp(tokens[0].c_str(), "Adapter") != 0) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: Invalid adapter identifier %s", "GetPhyPortFromAdapterString",
                  identifier.c_str());
    optwords::ReportIdentifier("AdapterCmdsProcessor", "adapter", identifier,
                               identifier.empty() ? optwords::IdFault::kMissing : optwords::IdFault::kMalformed,
                               kAdapterForm);
    return CMD_INVALID_PARAM;
  }
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "AdapterCmdsProcessor::%s: Adapter List is NULL", "GetPhyPortFromAdapterString");
    return CMD_HOST_NOT_FOUND;
  }
  CoreAdapterEntry *foundAdapter = nullptr;
  CorePhyPortEntry *foundPort = nullptr;
  CoreProtocolEntry *foundFc = nullptr;
  for (CoreAdapterEntry *a = list->pHead; a; a = a->pNext) {
    if (!a->pPhyPortList || strcasecmp(a->AdapterModel, tokens[1].c_str()) != 0 ||
        strcasecmp(a->SerialNumber, tokens[2].c_str()) != 0)
      continue;
    foundAdapter = a;
    foundPort = a->pPhyPortList->pHead;
    CorePhyPortEntry *remembered = foundPort;
    for (CorePhyPortEntry *p = a->pPhyPortList->pHead; p; p = p->pNext) {
      for (CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext) {
        if (e->ProtocolType >= 2) continue;
        if (!foundFc) foundFc = e;
        if (remembered && p->PortNumber < remembered->PortNumber) {
          foundFc = e;
          foundPort = p;
          remembered = p;
        }
      }
    }
    break;
  }
  if (!foundAdapter || !foundPort || !foundFc) {
    // An adapter whose ports discovery could not read is in no list: the
    // name may be its own, and the user's word is not to blame for it.
    if (ZDUAPI_GetUnreadablePortCount() != 0) {
      optwords::ReportRefusal("AdapterCmdsProcessor", identifier,
                              "no adapter the host could read has this identifier (" +
                                  std::to_string(ZDUAPI_GetUnreadablePortCount()) + " port(s) could not be read)");
      return CMD_ADAPTER_NOT_FOUND;
    }
    optwords::ReportIdentifier("AdapterCmdsProcessor", "adapter", identifier, optwords::IdFault::kNamesNothing,
                               kAdapterForm);
    return CMD_INVALID_PARAM;
  }
  if (adapter) *adapter = foundAdapter;
  if (port) *port = foundPort;
  if (fc) *fc = foundFc;
  return CMD_SUCCESS;
}
