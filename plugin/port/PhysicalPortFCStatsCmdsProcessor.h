// The port statistics namespace (-t port -s stats): the driver's or the
// firmware's six counters of a port as copied into the adapter list tree,
// and the reset of the port's link counters.
#pragma once

#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortFCStatsCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortFCStatsCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: port identifier, then the mode word (Driver or Firmware, any
  // letter case). 0, the resolver's status, or 6 for a missing or unknown
  // mode word; 42 when the text could not be composed.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: port identifier, then "Firmware" (any letter case). 0, the
  // resolver's status, 6 another mode word, 19 no library output file, 39
  // the reset failed, 60 maintenance mode.
  CmdStatus CmdResetCommon(CmdWords &words, int mode);

 private:
  // One counter set (six words from `firstWord` of the port's statistics)
  // as the "Data" text of an FCStatistics structure; 0 or 42.
  CmdStatus DisplayStatsSet(const char *function, const CoreProtocolEntry *entry, size_t firstWord, int mode);
  CmdStatus DisplayFCDriverStats(const CoreProtocolEntry *entry, int mode);
  CmdStatus DisplayFCFWStats(const CoreProtocolEntry *entry, int mode);
  void DisplayError(CmdStatus status, int mode);
  void DisplayResetError(CmdStatus status, int mode);
  // The message of a status in a structure of its own (with the empty
  // statistics list for get).
  void DisplayMessage(const char *function, const char *structure, bool withList, CmdStatus status, int mode);
  // The port the words name and its mode word; on failure the error is
  // written (by reset's or get's writer) and its status returned.
  CmdStatus ResolvePort(const char *function, CmdWords &words, bool reset, int mode, CoreProtocolEntry **entry,
                        const char **modeWord);
};
