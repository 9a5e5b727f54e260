// The port namespace (-t port): the Fibre Channel ports of the host as port
// identifiers ("FC_" and the port's WWPN) and their resolver.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

// Every port function of the tree in tree order (types 0 and 1 only); fn
// returns true to stop. True when fn stopped the walk.
template <typename Fn>
bool ForEachPort(CoreAdapterEntryList *list, Fn fn) {
  for (CoreAdapterEntry *a = list->pHead; a; a = a->pNext) {
    if (!a->pPhyPortList) continue;
    for (CorePhyPortEntry *p = a->pPhyPortList->pHead; p; p = p->pNext) {
      if (!p->pProtocolList) continue;
      for (CoreProtocolEntry *e = p->pProtocolList->pHead; e; e = e->pNext)
        if (e->ProtocolType < 2 && fn(a, p, e)) return true;
    }
  }
  return false;
}

class PhysicalPortCmdsProcessor : public MultipleCmdsProcessor {
 public:
  PhysicalPortCmdsProcessor(HBA_NAMESPACE_PARAMS);
  ~PhysicalPortCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdListCommon(CmdWords &words, int mode);
  // Loads the port's NVRAM from the data file of the second word.
  CmdStatus CmdUpdateNvramCommon(CmdWords &words, int mode);
  void DisplayUpdateNvram(CmdStatus status, int mode, bool rebootRequired);

  // The tree entries of the port the first word names: 0, 5 (help word),
  // 6 (malformed or no such port) or 14 (no adapter list); the outputs are
  // only written on 0.
  static CmdStatus GetPhyPortFromPortString(const CmdWords &words, CoreAdapterEntry **adapter,
                                            CorePhyPortEntry **port, CoreProtocolEntry **protocol);
  static std::string PortIdentifier(const CoreProtocolEntry *entry);
};
