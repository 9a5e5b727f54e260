// The rdp namespace under port (-s rdp): Read Diagnostic Parameters sent
// from one port to its switch port and the answer decoded as text.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortDiagCommon.h"

class PhysicalPortRDPCmdsProcessor : public PortDiagNamespace {
 public:
  PhysicalPortRDPCmdsProcessor(HBA_NAMESPACE_PARAMS);

  CmdStatus CmdRunCommon(CmdWords &words, int mode) override { return CmdGetCommon(words, mode); }
  // 0; the resolver's 5, 6 or 14; 19, 34, 42, 43, 51 or 60.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  void DisplayRDPInfo(const uint8_t *payload, uint32_t length, int mode);
  void DisplayError(CmdStatus status, int mode);
};
