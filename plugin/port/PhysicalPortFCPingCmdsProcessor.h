// The fcping namespace under port (-s fcping): an FC ping from one port to
// one of its discovered targets.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortDiagCommon.h"

class PhysicalPortFCPingCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortFCPingCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0, 34 or 60 from the library; 5, 6, 14, 19, 28, 43 or 51 before it.
  CmdStatus CmdRunCommon(CmdWords &words, int mode) override;

  void DisplayFCPingResult(CmdStatus status, int mode);
};
