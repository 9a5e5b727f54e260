// The port namespace, the port list and the port identifier resolver.
#include "plugin/port/PhysicalPortCmdsProcessor.h"

#include <strings.h>

#include <cstdio>

#include "plugin/port/PhysicalPortBBCRCmdsProcessor.h"
#include "plugin/port/PhysicalPortBeaconCmdsProcessor.h"
#include "plugin/port/PhysicalPortBootConfigCmdsProcessor.h"
#include "plugin/port/PhysicalPortBootConfigExtCmdsProcessor.h"
#include "plugin/port/PhysicalPortCTDiagCmdsProcessor.h"
#include "plugin/port/PhysicalPortDMICmdsProcessor.h"
#include "plugin/port/PhysicalPortDPortDiagCmdsProcessor.h"
#include "plugin/port/PhysicalPortFCEchoCmdsProcessor.h"
#include "plugin/port/PhysicalPortFCPingCmdsProcessor.h"
#include "plugin/port/PhysicalPortFCStatsCmdsProcessor.h"
#include "plugin/port/PhysicalPortFECCmdsProcessor.h"
#include "plugin/port/PhysicalPortFwDumpCmdsProcessor.h"
#include "plugin/port/PhysicalPortHBAParamsCmdsProcessor.h"
#include "plugin/port/PhysicalPortInfoCmdsProcessor.h"
#include "plugin/port/PhysicalPortLoopbackCmdsProcessor.h"
#include "plugin/port/PhysicalPortRDPCmdsProcessor.h"
#include "plugin/port/PhysicalPortRWBufferCmdsProcessor.h"
#include "plugin/port/PhysicalPortSCMChkCmdsProcessor.h"
#include "plugin/port/PhysicalPortSCMProfileCmdsProcessor.h"
#include "plugin/port/PhysicalPortSCMStatsCmdsProcessor.h"
#include "plugin/port/PhysicalPortVPDCmdsProcessor.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {
constexpr char kStrPortList[] = "PortList";
constexpr char kStrPorts[] = "Ports";
constexpr char kResolver[] = "GetPhyPortFromPortString";
constexpr char kClass[] = "PhysicalPortCmdsProcessor";
constexpr char kPortForm[] = "FC_ and the port's WWPN, as the port list shows it";

// The child namespaces, created by the port namespace in this order (one
// port namespace per process).
constexpr size_t kChildCount = 21;
MultipleCmdsProcessor *gPortChildren[kChildCount] = {};

const VerbRow kVerbs[] = {
    {"list", "{verb}", "CmdList", CMD_WORKER(&PhysicalPortCmdsProcessor::CmdListCommon)},
    {"updatenvram", "", "CmdUpdateNvram", CMD_WORKER(&PhysicalPortCmdsProcessor::CmdUpdateNvramCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port", "PhysicalPortCmdsProcessor", "Port", kVerbs);

}  // namespace

PhysicalPortCmdsProcessor::PhysicalPortCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags) {
  UseVerbTable(kVerbTable);
  FunctionTimer timer("PhysicalPortCmdsProcessor::PhysicalPortCmdsProcessor()");
  MultipleCmdsProcessor *children[kChildCount] = {
      MakeNamespace<PhysicalPortInfoCmdsProcessor>(this, "port.info"),
      MakeNamespace<PhysicalPortFCStatsCmdsProcessor>(this, "port.stats"),
      MakeNamespace<PhysicalPortDMICmdsProcessor>(this, "port.dmi"),
      MakeNamespace<PhysicalPortVPDCmdsProcessor>(this, "port.vpd"),
      MakeNamespace<PhysicalPortHBAParamsCmdsProcessor>(this, "port.hbaparams"),
      MakeNamespace<PhysicalPortBBCRCmdsProcessor>(this, "port.bbcr"),
      MakeNamespace<PhysicalPortFECCmdsProcessor>(this, "port.fec"),
      MakeNamespace<PhysicalPortBootConfigCmdsProcessor>(this, "port.bootconfig"),
      MakeNamespace<PhysicalPortBootConfigExtCmdsProcessor>(this, "port.bootconfigext"),
      MakeNamespace<PhysicalPortFwDumpCmdsProcessor>(this, "port.fwdump"),
      MakeNamespace<PhysicalPortBeaconCmdsProcessor>(this, "port.beacon"),
      MakeNamespace<PhysicalPortSCMStatsCmdsProcessor>(this, "port.scmstats"),
      MakeNamespace<PhysicalPortSCMChkCmdsProcessor>(this, "port.scmchk"),
      MakeNamespace<PhysicalPortSCMProfileCmdsProcessor>(this, "port.scmprofile"),
      MakeNamespace<PhysicalPortDPortDiagCmdsProcessor>(this, "port.dportdiag"),
      MakeNamespace<PhysicalPortCTDiagCmdsProcessor>(this, "port.ctdiag"),
      MakeNamespace<PhysicalPortFCPingCmdsProcessor>(this, "port.fcping"),
      MakeNamespace<PhysicalPortFCEchoCmdsProcessor>(this, "port.fcecho"),
      MakeNamespace<PhysicalPortRDPCmdsProcessor>(this, "port.rdp"),
      MakeNamespace<PhysicalPortLoopbackCmdsProcessor>(this, "port.loopback"),
      MakeNamespace<PhysicalPortRWBufferCmdsProcessor>(this, "port.rwbuffer"),
  };
  for (size_t i = 0; i < kChildCount; ++i) gPortChildren[i] = children[i];
}

PhysicalPortCmdsProcessor::~PhysicalPortCmdsProcessor() {
  FunctionTimer timer("PhysicalPortCmdsProcessor::~PhysicalPortCmdsProcessor()");
  for (MultipleCmdsProcessor *&child : gPortChildren) {
    delete child;
    child = nullptr;
  }
}

std::vector<CmdProcessor *> *PhysicalPortCmdsProcessor::GetCmdsList() {
  if (m_pCmdsList) return m_pCmdsList;
  // The verbs of the table, then the sub-namespaces.
  MultipleCmdsProcessor::GetCmdsList();
  for (MultipleCmdsProcessor *child : gPortChildren)
    if (child) m_pCmdsList->push_back(child);
  return m_pCmdsList;
}

std::string PhysicalPortCmdsProcessor::PortIdentifier(const CoreProtocolEntry *e) {
  char text[32];
  const uint8_t *w = e->WWPN;
  snprintf(text, sizeof text, "FC_%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
           w[7]);
  return text;
}

CmdStatus PhysicalPortCmdsProcessor::CmdListCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Entered");
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Invoking Help");
    return CMD_HELP_REQUESTED;
  }
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Going for adapter list");
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "PhysicalPortCmdsProcessor::CmdListCommon: List is NULL");
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Got adapter list with count = %d",
                static_cast<int>(list->count));
  std::vector<std::string> ids;
  ForEachPort(list, [&](CoreAdapterEntry *, CorePhyPortEntry *, CoreProtocolEntry *e) {
    ids.push_back(PortIdentifier(e));
    TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Got Port=%s", ids.back().c_str());
    return false;
  });
  WriteFieldList(mode, kStrPortList, kStrPorts, ids);
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::CmdListCommon: Exiting");
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortCmdsProcessor::GetPhyPortFromPortString(const CmdWords &words, CoreAdapterEntry **adapter,
                                                              CorePhyPortEntry **port, CoreProtocolEntry **protocol) {
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Entered", kResolver);
  if (!words.empty() && IsHelpWord(words[0].c_str())) {
    TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Invoking Help", kResolver);
    return CMD_HELP_REQUESTED;
  }
  std::string identifier = words.empty() ? "" : words[0];
  size_t end = identifier.find_first_of("_'");
  std::string prefix = identifier.substr(0, end == std::string::npos ? std::string::npos : end).substr(0, 15);
  if (strcasecmp(prefix.c_str(), "FC") != 0) {
    TraceLogLevel(4, "PhysicalPortCmdsProcessor::%s: Invalid Port identifier %s", kResolver, identifier.c_str());
    optwords::ReportIdentifier(kClass, "port", identifier,
                               identifier.empty() ? optwords::IdFault::kMissing : optwords::IdFault::kMalformed,
                               kPortForm);
    return CMD_INVALID_PARAM;
  }
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Port Identifier=%s", kResolver, identifier.c_str());
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  if (!list) {
    TraceLogLevel(4, "PhysicalPortCmdsProcessor::%s: Adapter List is NULL", kResolver);
    return CMD_HOST_NOT_FOUND;
  }
  TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Got adapter list with count = %d", kResolver,
                static_cast<int>(list->count));
  bool found = ForEachPort(list, [&](CoreAdapterEntry *a, CorePhyPortEntry *p, CoreProtocolEntry *e) {
    std::string id = PortIdentifier(e);
    TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Got Port=%s", kResolver, id.c_str());
    if (id != identifier) return false;
    if (adapter) *adapter = a;
    if (port) *port = p;
    if (protocol) *protocol = e;
    TraceLogLevel(1, "PhysicalPortCmdsProcessor::%s: Picked pPhyPortEntry %p", kResolver, static_cast<void *>(p));
    return true;
  });
  if (found) return CMD_SUCCESS;
  // A port the host has but could not read is in no list: the name may be
  // that port's, and the user's word is not to blame for it.
  if (ZDUAPI_GetUnreadablePortCount() != 0) {
    TraceLogLevel(4, "PhysicalPortCmdsProcessor::%s: %s not found, %u port(s) could not be read", kResolver,
                  identifier.c_str(), static_cast<unsigned>(ZDUAPI_GetUnreadablePortCount()));
    optwords::ReportRefusal(kClass, identifier,
                            "no port the host could read has this identifier (" +
                                std::to_string(ZDUAPI_GetUnreadablePortCount()) + " port(s) could not be read)");
    return CMD_ADAPTER_NOT_FOUND;
  }
  // A port whose identifier differs in letter case only is named with it.
  std::string asWritten;
  ForEachPort(list, [&](CoreAdapterEntry *, CorePhyPortEntry *, CoreProtocolEntry *e) {
    const std::string id = PortIdentifier(e);
    if (strcasecmp(id.c_str(), identifier.c_str()) != 0) return false;
    asWritten = id;
    return true;
  });
  optwords::ReportIdentifier(kClass, "port", identifier, optwords::IdFault::kNamesNothing, kPortForm, asWritten);
  return CMD_INVALID_PARAM;
}
