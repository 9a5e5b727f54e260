// The target namespace, the target list and the target identifier resolver.
#include "plugin/target/FCTargetCmdsProcessor.h"

#include <strings.h>

#include <cctype>

#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCTargetIIDMACmdsProcessor.h"
#include "plugin/target/FCTargetInfoCmdsProcessor.h"
#include "plugin/target/FCTargetSCMChkCmdsProcessor.h"
#include "plugin/target/FCTargetSCMStatsCmdsProcessor.h"
#include "plugin/target/FCTargetStatsCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"

namespace {
// Lists the discovered targets by identifier and turns such an identifier back into its entry.
// Both directions rely on targetwalk::TargetIdentifier: CmdListCommon writes its strings and
// GetTargetFromTargetString compares the given word with them, so a listed identifier can be given
// back as it stands. IdentifierWord and SkipHexBytes check the form before the adapter list is
// fetched. The namespace also owns its sub-namespaces through file-level pointers, set by the
// constructor, read by GetCmdsList and deleted by the destructor, so two live instances would
// overwrite each other's.
constexpr char kStrTargetList[] = "TargetList";
constexpr char kStrTargets[] = "Targets";
constexpr char kResolver[] = "GetTargetFromTargetString";
constexpr char kClass[] = "FCTargetCmdsProcessor";
constexpr char kTargetForm[] = "FC_<port WWPN>_Target_<target WWPN>, as the target list shows it";

// The sub-namespaces, made by the namespace and destroyed with it.
FCTargetInfoCmdsProcessor *gTargetInfoNs = nullptr;
FCTargetSCMStatsCmdsProcessor *gTargetSCMStatsNs = nullptr;
FCTargetSCMChkCmdsProcessor *gTargetSCMChkNs = nullptr;
FCTargetIIDMACmdsProcessor *gTargetIIDMANs = nullptr;
FCTargetStatsCmdsProcessor *gTargetStatsNs = nullptr;
}  // namespace

// An empty result can mean the end of the text, a separator right at the start or a word over the
// limit; callers cannot tell these apart. For "FC_1:2" at position 0 the word is "FC" and the
// position becomes 3, just past the '_'.
std::string IdentifierWord(const std::string &text, size_t *position, size_t limit) {
  size_t start = *position;
  if (start >= text.size()) return "";
  size_t end = text.find_first_of("_'", start);
  if (end == std::string::npos) end = text.size();
  std::string word = text.substr(start, end - start);
  // An overlong word is refused whole, not cut, and the position stays where it was.
  if (word.size() > limit) return "";
  *position = end;
  // Only a '_' is stepped over. An apostrophe ends the word but stays at the position, so the next
  // call there returns an empty word.
  if (*position < text.size() && text[*position] == '_') ++*position;
  return word;
}

// Works on a copy of the position, so a failed match leaves the caller's untouched. Each byte may
// have one or two digits, and a '_' must follow the eighth: "1:2:3:4:5:6:7:8_Target" moves the
// position by 16, to the T.
bool SkipHexBytes(const std::string &text, size_t *position) {
  size_t at = *position;
  for (int i = 0; i < 8; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != ':') return false;
      ++at;
    }
    size_t digits = 0;
    // The limit of two leaves a third digit unread; the check for ':' or for the closing '_' then
    // fails on it.
    while (at < text.size() && isxdigit(static_cast<unsigned char>(text[at])) && digits < 2) {
      ++at;
      ++digits;
    }
    if (digits == 0) return false;
  }
  // This also turns down a ninth byte, as a ':' would stand here, and an identifier that ends
  // after the port name.
  if (at >= text.size() || text[at] != '_') return false;
  *position = at + 1;
  return true;
}

namespace {

const VerbRow kVerbs[] = {
    {"list", "{verb}", "CmdList", CMD_WORKER(&FCTargetCmdsProcessor::CmdListCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("target", "FCTargetCmdsProcessor", "FC Target", kVerbs);

}  // namespace

FCTargetCmdsProcessor::FCTargetCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags) {
  UseVerbTable(kVerbTable);
  FunctionTimer timer("FCTargetCmdsProcessor::FCTargetCmdsProcessor()");
  // Each sub-namespace gets this object as its owner. The pointers must be set before GetCmdsList
  // first runs, since the list it builds then is kept.
  gTargetInfoNs = MakeNamespace<FCTargetInfoCmdsProcessor>(this, "target.info");
  gTargetSCMStatsNs = MakeNamespace<FCTargetSCMStatsCmdsProcessor>(this, "target.scmstats");
  gTargetSCMChkNs = MakeNamespace<FCTargetSCMChkCmdsProcessor>(this, "target.scmchk");
  gTargetIIDMANs = MakeNamespace<FCTargetIIDMACmdsProcessor>(this, "target.iidma");
  gTargetStatsNs = MakeNamespace<FCTargetStatsCmdsProcessor>(this, "target.stats");
}

FCTargetCmdsProcessor::~FCTargetCmdsProcessor() {
  FunctionTimer timer("FCTargetCmdsProcessor::~FCTargetCmdsProcessor()");
  // The pointers outlive the object, so each is cleared after its delete and none is left
  // dangling.
  delete gTargetInfoNs;
  gTargetInfoNs = nullptr;
  delete gTargetSCMStatsNs;
  gTargetSCMStatsNs = nullptr;
  delete gTargetSCMChkNs;
  gTargetSCMChkNs = nullptr;
  delete gTargetIIDMANs;
  gTargetIIDMANs = nullptr;
  delete gTargetStatsNs;
  gTargetStatsNs = nullptr;
}

std::vector<CmdProcessor *> *FCTargetCmdsProcessor::GetCmdsList() {
  // The list is built once; without this return every call would append the sub-namespaces again.
  if (m_pCmdsList) return m_pCmdsList;
  // The verbs of the table, then the sub-namespaces.
  MultipleCmdsProcessor::GetCmdsList();
  // The base call above has to come first, because it creates the list that this loop appends to.
  for (MultipleCmdsProcessor *ns : std::initializer_list<MultipleCmdsProcessor *>{
           gTargetInfoNs, gTargetSCMStatsNs, gTargetSCMChkNs, gTargetIIDMANs, gTargetStatsNs})
    m_pCmdsList->push_back(ns);
  return m_pCmdsList;
}

CmdStatus FCTargetCmdsProcessor::CmdListCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Entered");
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Invoking Help");
    return CMD_HELP_REQUESTED;
  }
  TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Going for adapter list");
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "FCTargetCmdsProcessor::CmdListCommon: List is NULL");
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Got adapter list with count = %d",
                static_cast<int>(list->count));
  // The identifiers are gathered over all ports first and written as one document. With no targets
  // the list is written empty and the command still succeeds.
  std::vector<std::string> ids;
  ForEachPort(list, [&](CoreAdapterEntry *, CorePhyPortEntry *, CoreProtocolEntry *e) {
    TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Got Tgt Count=%d",
                  static_cast<int>(e->Device.TargetList.count));
    for (SDMTarget *t = e->Device.TargetList.head; t; t = t->next) ids.push_back(targetwalk::TargetIdentifier(e, t));
    // False lets the walk go on to the next port.
    return false;
  });
  WriteFieldList(mode, kStrTargetList, kStrTargets, ids);
  TraceLogLevel(1, "FCTargetCmdsProcessor::CmdListCommon: Exiting");
  return CMD_SUCCESS;
}

// Checks the form, then looks the identifier up among the targets. The outputs are written only on
// a match, and they are the walk's own pointers: nothing is allocated here for the caller.
// Refusals of the identifier are reported in detail here, while the status is left for the caller
// to display.
CmdStatus FCTargetCmdsProcessor::GetTargetFromTargetString(const CmdWords &words, CoreProtocolEntry **protocol,
                                                           SDMTarget **target) {
  TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Entered", kResolver);
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Invoking Help", kResolver);
    return CMD_HELP_REQUESTED;
  }
  std::string identifier = words.empty() ? "" : words[0];
  size_t at = 0;
  // For "FC_<port WWPN>_Target_<target WWPN>" the first word is "FC", the port name is skipped and
  // the second word is "Target". The target's WWPN is not parsed; the comparison of whole
  // identifiers below covers it.
  std::string first = IdentifierWord(identifier, &at, 15);
  std::string second;
  // When the eight bytes are not there, the second word stays empty and the "Target" check refuses
  // the identifier.
  if (SkipHexBytes(identifier, &at)) second = IdentifierWord(identifier, &at, 15);
  // Letter case is ignored in this check and the next, so an identifier that is wrong in case only
  // gets as far as the search, where the correct spelling can be offered.
  if (strcasecmp(first.c_str(), "FC") != 0) {
    TraceLogLevel(4, "FCTargetCmdsProcessor::%s: Invalid Port identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "target", identifier,
                               identifier.empty() ? optwords::IdFault::kMissing : optwords::IdFault::kMalformed,
                               kTargetForm);
    return CMD_INVALID_PARAM;
  }
  if (strcasecmp(second.c_str(), "Target") != 0) {
    TraceLogLevel(4, "FCTargetCmdsProcessor::%s: Invalid Tgt identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "target", identifier, optwords::IdFault::kMalformed, kTargetForm);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Tgt Identifier=%s", kResolver, identifier.c_str());
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "FCTargetCmdsProcessor::%s: Adapter List is NULL", kResolver);
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Got adapter list with count = %d", kResolver,
                static_cast<int>(list->count));
  bool found = targetwalk::ForEachTarget(list, [&](CoreProtocolEntry *e, SDMTarget *t) {
    // The match is exact, letter case included, and the first target that fits ends the walk.
    if (targetwalk::TargetIdentifier(e, t) != identifier) return false;
    TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Got matching Tgt=%s", kResolver, identifier.c_str());
    // Either output may be null when the caller does not need it.
    if (protocol) *protocol = e;
    if (target) *target = t;
    TraceLogLevel(1, "FCTargetCmdsProcessor::%s: Picked pTargetEntry %p", kResolver, static_cast<void *>(t));
    return true;
  });
  TraceLogLevel(1, "FCTargetCmdsProcessor::%s: exiting", kResolver);
  if (found) return CMD_SUCCESS;
  // A target whose identifier differs in letter case only is named with it.
  std::string asWritten;
  // This second walk only serves the message: the command fails either way, and asWritten stays
  // empty when no target fits even with case ignored.
  targetwalk::ForEachTarget(list, [&](CoreProtocolEntry *e, SDMTarget *t) {
    const std::string id = targetwalk::TargetIdentifier(e, t);
    if (strcasecmp(id.c_str(), identifier.c_str()) != 0) return false;
    asWritten = id;
    return true;
  });
  optwords::ReportIdentifier(kClass, "target", identifier, optwords::IdFault::kNamesNothing, kTargetForm, asWritten);
  return CMD_INVALID_PARAM;
}
