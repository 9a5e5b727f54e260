// The stats namespace under target (-v stats): the link error counters the
// port keeps for one target.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "plugin/target/TargetCommandSupport.h"
#include "zduapi/src/zduapi.h"

class FCTargetStatsCmdsProcessor : public TableNamespace {
 public:
  FCTargetStatsCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: the target identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  CmdStatus DisplayTargetStats(const SDMTarget *target, const uint8_t (&result)[targetcmd::kTargetStatsSize],
                               int mode);
  void DisplayError(CmdStatus status, int mode);
};
