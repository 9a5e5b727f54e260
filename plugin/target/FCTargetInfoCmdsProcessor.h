// The info namespace under target (-v info): everything the adapter list
// tree holds about one target, as one block of labelled lines.
#pragma once

#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class FCTargetInfoCmdsProcessor : public TableNamespace {
 public:
  FCTargetInfoCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // The resolver's status, or 42 when the text could not be built.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  // 0, or 42 (the error document written) when there is no memory.
  CmdStatus DisplayTargetInfo(CoreProtocolEntry *entry, SDMTarget *target, int mode);
  void DisplayError(CmdStatus status, int mode);
};

// The text of a target's information: one line per item, the first without
// indent, the others after six blanks, each ended by a newline.
std::string TargetInfoText(const CoreProtocolEntry *entry, const SDMTarget *target);
