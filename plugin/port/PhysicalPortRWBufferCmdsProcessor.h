// The rwbuffer namespace under port (-s rwbuffer): the SCSI read/write
// buffer test from one port to each of its targets, run a given number of
// times, with the last pass's per-target results and the pass counts.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortDiagCommon.h"

struct RWBufferTestResult;

class PhysicalPortRWBufferCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortRWBufferCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0 when every pass succeeded, 34 when one failed (results shown); 5, 6,
  // 12, 14, 19, 46, 51 or 60 before or instead of the passes.
  CmdStatus CmdRunCommon(CmdWords &words, int mode) override;

  void DisplayRWBufferTestResult(const RWBufferTestResult *list, uint32_t passes, uint32_t successes, uint32_t failures,
                                 int mode);
  void DisplayError(CmdStatus status, int mode);
};
