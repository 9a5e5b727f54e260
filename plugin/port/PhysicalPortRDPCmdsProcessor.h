// The rdp namespace under port (-s rdp): Read Diagnostic Parameters sent
// from one port to its switch port and the answer decoded as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/port/PortChildNamespace.h"

class PhysicalPortRDPCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortRDPCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                               const std::string &description, int usageId, uint32_t flags);
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdGet(CmdWords &words);
  CmdStatus CmdGetCli(CmdWords &words);
  // 0; the resolver's 5, 6 or 14; 19, 34, 42, 43, 51 or 60.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdHelp(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  void DisplayRDPInfo(const uint8_t *payload, uint32_t length, int mode);
  void DisplayError(CmdStatus status, int mode);
};
