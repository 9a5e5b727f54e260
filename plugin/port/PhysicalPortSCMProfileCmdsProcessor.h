// The congestion profile namespace under port (-s scmprofile): shows the
// port's congestion-management profile and restores the driver's settings
// or activates one policy.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortSCMProfileCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortSCMProfileCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the port identifier, then --restore|-r Driver_Settings or
  // --activation|-a <policy>; with neither nothing is written.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  // profile: disabled flag, control, policy. 0, or 42 without memory.
  CmdStatus DisplaySCMProfile(const CoreProtocolEntry *entry, const uint8_t *profile, int mode);
  void DisplayError(CmdStatus status, int mode);
};
