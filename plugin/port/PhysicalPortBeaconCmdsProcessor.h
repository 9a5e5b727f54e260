// The beacon namespace under port (-s beacon): shows a port's beacon LED
// state and switches it on or off.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"

class PhysicalPortBeaconCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortBeaconCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier. 0; the resolver's status; 51 virtual port;
  // 13 the mezzanine query or the read failed; 35 a mezzanine board or
  // another family; 19 no library output file; 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the port identifier, then ON or OFF (any letter case). As get,
  // and 6 another or no state word; 20 the switch failed.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  void DisplayBeaconInfo(int32_t state, int mode);
  void DisplayError(CmdStatus status, int mode);
};
