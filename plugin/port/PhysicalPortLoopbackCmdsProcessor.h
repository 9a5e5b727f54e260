// The loopback namespace under port (-s loopback): the adapter's link
// loopback test run a given number of times on one port, with the last
// result and the pass counts.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortDiagCommon.h"

struct LoopbackTestResult;

class PhysicalPortLoopbackCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortLoopbackCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0 when every pass succeeded, 34 when one failed (results shown); 4, 5,
  // 6, 12, 14, 19, 51 or 60 before or instead of the passes.
  CmdStatus CmdRunCommon(CmdWords &words, int mode) override;

  void DisplayLoopbackTestResult(const LoopbackTestResult &last, uint32_t passes, uint32_t successes, uint32_t failures,
                                 int mode);
  void DisplayError(CmdStatus status, int mode);
};
