// The scmstats namespace under target (-v scmstats): the congestion
// management data the port keeps for one target, from the target's
// statistics record and registration (first driver generation) or from the
// port's congestion statistics list (second generation).
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "plugin/target/TargetCommandSupport.h"
#include "zduapi/src/zduapi.h"

struct ScmrStatsEntry;

class FCTargetSCMStatsCmdsProcessor : public TableNamespace {
 public:
  FCTargetSCMStatsCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: the target identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  CmdStatus DisplayTargetSCMStats(const SDMTarget *target, const uint8_t (&result)[targetcmd::kTargetStatsSize],
                                  int mode);
  CmdStatus DisplayTargetSCMStatsV2(const SDMTarget *target, const ScmrStatsEntry *list, int mode);
  void DisplayError(CmdStatus status, int mode);

 private:
  CmdStatus GetScmrStatistics(CoreProtocolEntry *entry, const SDMTarget *target, int mode);
};

// The texts of the two layouts, as the displays write them.
std::string TargetSCMStatsText(const SDMTarget *target, const uint8_t (&result)[targetcmd::kTargetStatsSize]);
std::string TargetSCMStatsV2Text(const SDMTarget *target, const ScmrStatsEntry *list);
