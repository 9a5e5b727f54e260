// The congestion statistics namespace under port (-s scmstats): shows the
// port's congestion counters and clears them.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"
#include "zduapi/src/zduapi.h"

struct ScmrStatsEntry;

class PhysicalPortSCMStatsCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortSCMStatsCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier. The counters the adapter list holds
  // (drivers with the first generation only) or the port's statistics list.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the port identifier. Clears the counters in the adapter.
  CmdStatus CmdClearCommon(CmdWords &words, int mode);

  // 0, or 42 when the text could not be allocated.
  CmdStatus DisplayPortSCMStats(const CoreProtocolEntry *entry, int mode);
  // 0; 42; 38 when the list has no entry of the port itself.
  CmdStatus DisplayPortSCMStatsV2(const CoreProtocolEntry *entry, const ScmrStatsEntry *list, int mode);
  void DisplayError(CmdStatus status, int mode);
  void DisplayClear(CmdStatus status, int mode);
};
