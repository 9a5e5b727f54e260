// The lun namespace, the LUN list and the LUN identifier resolver.
#include "plugin/target/FCLunCmdsProcessor.h"

#include <strings.h>

#include <cctype>

#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCLunInfoCmdsProcessor.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"

namespace {
constexpr char kStrLunList[] = "LunList";
constexpr char kStrLuns[] = "LUNs/Namespaces";
constexpr char kResolver[] = "GetLunFromLunString";
constexpr char kClass[] = "FCLunCmdsProcessor";
constexpr char kLunForm[] = "the target's identifier, then _LUN_<n> or _NSID_<n>, as the LUN list shows it";

// The sub-namespace, made by the namespace and destroyed with it.
FCLunInfoCmdsProcessor *gLunInfoNs = nullptr;
const VerbRow kVerbs[] = {
    {"list", "{verb}", "CmdList", CMD_WORKER(&FCLunCmdsProcessor::CmdListCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("lun", "FCLunCmdsProcessor", "FC Target", kVerbs);

}  // namespace

FCLunCmdsProcessor::FCLunCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags) {
  UseVerbTable(kVerbTable);
  FunctionTimer timer("FCLunCmdsProcessor::FCLunCmdsProcessor()");
  gLunInfoNs = MakeNamespace<FCLunInfoCmdsProcessor>(this, "lun.info");
}

FCLunCmdsProcessor::~FCLunCmdsProcessor() {
  FunctionTimer timer("FCLunCmdsProcessor::~FCLunCmdsProcessor()");
  delete gLunInfoNs;
  gLunInfoNs = nullptr;
}

std::vector<CmdProcessor *> *FCLunCmdsProcessor::GetCmdsList() {
  if (m_pCmdsList) return m_pCmdsList;
  // The verbs of the table, then the sub-namespaces.
  MultipleCmdsProcessor::GetCmdsList();
  m_pCmdsList->push_back(gLunInfoNs);
  return m_pCmdsList;
}

CmdStatus FCLunCmdsProcessor::CmdListCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Entered");
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Invoking Help");
    return CMD_HELP_REQUESTED;
  }
  TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Going for adapter list");
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "FCLunCmdsProcessor::CmdListCommon: List is NULL");
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Got adapter list with count = %d",
                static_cast<int>(list->count));
  std::vector<std::string> ids;
  targetwalk::ForEachTarget(list, [&](CoreProtocolEntry *e, SDMTarget *t) {
    const targetwalk::LunIdentifiers luns(e, t);
    targetwalk::ForEachLun(t, [&](ZDUAPILun *l) {
      ids.push_back(luns.Of(l));
      TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Got LUN/NSID=%s", ids.back().c_str());
      return false;
    });
    return false;
  });
  WriteFieldList(mode, kStrLunList, kStrLuns, ids);
  TraceLogLevel(1, "FCLunCmdsProcessor::CmdListCommon: Exiting");
  return CMD_SUCCESS;
}

CmdStatus FCLunCmdsProcessor::GetLunFromLunString(const CmdWords &words, ZDUAPILun **lun) {
  TraceLogLevel(1, "FCLunCmdsProcessor::%s: Entered", kResolver);
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "FCLunCmdsProcessor::%s: Invoking Help", kResolver);
    return CMD_HELP_REQUESTED;
  }
  std::string identifier = words.empty() ? "" : words[0];
  size_t at = 0;
  std::string first = IdentifierWord(identifier, &at, 15), second, third;
  if (SkipHexBytes(identifier, &at)) {
    second = IdentifierWord(identifier, &at, 15);
    if (SkipHexBytes(identifier, &at)) third = IdentifierWord(identifier, &at, 8);
  }
  if (strcasecmp(first.c_str(), "FC") != 0) {
    TraceLogLevel(4, "FCLunCmdsProcessor::%s: Invalid Port identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "LUN", identifier,
                               identifier.empty() ? optwords::IdFault::kMissing : optwords::IdFault::kMalformed,
                               kLunForm);
    return CMD_INVALID_PARAM;
  }
  if (strcasecmp(second.c_str(), "Target") != 0) {
    TraceLogLevel(4, "FCLunCmdsProcessor::%s: Invalid Tgt identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "LUN", identifier, optwords::IdFault::kMalformed, kLunForm);
    return CMD_INVALID_PARAM;
  }
  if (strcasecmp(third.c_str(), "LUN") != 0 && strcasecmp(third.c_str(), "NSID") != 0) {
    TraceLogLevel(4, "FCLunCmdsProcessor::%s: Invalid LUN/NSID identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "LUN", identifier, optwords::IdFault::kMalformed, kLunForm);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "FCLunCmdsProcessor::%s: LUN/NSID Identifier=%s", kResolver, identifier.c_str());
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "FCLunCmdsProcessor::%s: Adapter List is NULL", kResolver);
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "FCLunCmdsProcessor::%s: Got adapter list with count = %d", kResolver,
                static_cast<int>(list->count));
  bool found = targetwalk::ForEachTarget(list, [&](CoreProtocolEntry *e, SDMTarget *t) {
    const targetwalk::LunIdentifiers luns(e, t);
    if (!luns.Covers(identifier)) return false;
    return targetwalk::ForEachLun(t, [&](ZDUAPILun *l) {
      if (!luns.Names(identifier, l)) return false;
      TraceLogLevel(1, "FCLunCmdsProcessor::%s: Got matching LUN/NSID=%s", kResolver, identifier.c_str());
      if (lun) *lun = l;
      TraceLogLevel(1, "FCLunCmdsProcessor::%s: Picked pLunEntry %p", kResolver, static_cast<void *>(l));
      return true;
    });
  });
  if (found) return CMD_SUCCESS;
  // A LUN whose identifier differs in letter case only is named with it.
  std::string asWritten;
  targetwalk::ForEachTarget(list, [&](CoreProtocolEntry *e, SDMTarget *t) {
    const targetwalk::LunIdentifiers luns(e, t);
    return targetwalk::ForEachLun(t, [&](ZDUAPILun *l) {
      const std::string id = luns.Of(l);
      if (strcasecmp(id.c_str(), identifier.c_str()) != 0) return false;
      asWritten = id;
      return true;
    });
  });
  optwords::ReportIdentifier(kClass, "LUN", identifier, optwords::IdFault::kNamesNothing, kLunForm, asWritten);
  return CMD_INVALID_PARAM;
}
