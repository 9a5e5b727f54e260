// The congestion state namespace under port (-s scmchk): shows whether the
// port is congested, how the fabric answered its registration and the
// state of virtual lanes and I/O throttling.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortSCMChkCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortSCMChkCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  // 0, or 42 when the text could not be allocated.
  CmdStatus DisplayPortSCMChk(const CoreProtocolEntry *entry, int mode);
  void DisplayError(CmdStatus status, int mode);
};
