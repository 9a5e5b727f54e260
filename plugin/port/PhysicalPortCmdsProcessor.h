// The port namespace (-t port): the Fibre Channel ports of the host as port
// identifiers ("FC_" and the port's WWPN) and their resolver.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortCmdsProcessor : public MultipleCmdsProcessor {
 public:
  PhysicalPortCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                            const std::string &description, int usageId, uint32_t flags);
  ~PhysicalPortCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdList(CmdWords &words);
  CmdStatus CmdListCli(CmdWords &words);
  CmdStatus CmdListCommon(CmdWords &words, int mode);
  CmdStatus PrintCommandList(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  // The tree entries of the port the first word names: 0, 5 (help word),
  // 6 (malformed or no such port) or 14 (no adapter list); the outputs are
  // only written on 0.
  static CmdStatus GetPhyPortFromPortString(const CmdWords &words, CoreAdapterEntry **adapter,
                                            CorePhyPortEntry **port, CoreProtocolEntry **protocol);
  static std::string PortIdentifier(const CoreProtocolEntry *entry);
};
