// The fcecho namespace under port (-s fcecho): ELS ECHO frames from one
// port, one per library call, to a discovered target or to the fabric,
// listed echo by echo.
#pragma once

#include <cstdint>
#include <string>

#include "diag/ElsEchoResult.h"
#include "plugin/port/PortDiagCommon.h"

class PhysicalPortFCEchoCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortFCEchoCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0 when every echo succeeded; the last failed echo's 34 or 60; 19 when
  // the output file could not be opened before an echo; 5, 6, 14, 28, 43 or
  // 51 before the echoes.
  CmdStatus CmdRunCommon(CmdWords &words, int mode) override;

  void DisplayFCEchoResult(const std::string &destination, const std::vector<ElsEchoTestResult> &echoes,
                           CmdStatus status, int mode);
};
