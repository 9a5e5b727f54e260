// The ctdiag namespace under port (-s ctdiag): a CT ping or a fabric trace
// route from one port towards one of its discovered targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/port/PortChildNamespace.h"

class PhysicalPortCTDiagCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortCTDiagCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name,
                                  const std::string &optionWord, const std::string &description, int usageId,
                                  uint32_t flags);
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdRun(CmdWords &words);
  CmdStatus CmdRunCli(CmdWords &words);
  // 0, 34 or 60 from the library; 5, 6, 14, 19, 28, 43 or 51 before it.
  CmdStatus CmdRunCommon(CmdWords &words, int mode);
  CmdStatus CmdHelp(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  // Kind 1 CT ping, 2 fabric trace route, 0 not known.
  void DisplayCTDiagResult(int kind, CmdStatus status, int mode);
};
