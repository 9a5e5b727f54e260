// The ctdiag namespace under port (-s ctdiag): a CT ping or a fabric trace
// route from one port towards one of its discovered targets.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortDiagCommon.h"

class PhysicalPortCTDiagCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortCTDiagCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0, 34 or 60 from the library; 5, 6, 14, 19, 28, 43 or 51 before it.
  CmdStatus CmdRunCommon(CmdWords &words, int mode) override;

  // Kind 1 CT ping, 2 fabric trace route, 0 not known.
  void DisplayCTDiagResult(int kind, CmdStatus status, int mode);
};
