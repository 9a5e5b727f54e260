// The scmchk namespace under target (-v scmchk): the current congestion
// state of one target as its port sees it.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class FCTargetSCMChkCmdsProcessor : public TableNamespace {
 public:
  FCTargetSCMChkCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: the target identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  CmdStatus DisplayTargetSCMChk(const CoreProtocolEntry *entry, const SDMTarget *target, int mode);
  void DisplayError(CmdStatus status, int mode);
};

// The text of a target's congestion state.
std::string TargetSCMChkText(const CoreProtocolEntry *entry, const SDMTarget *target);
