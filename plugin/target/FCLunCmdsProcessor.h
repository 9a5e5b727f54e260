// The lun namespace (-t lun): every logical unit as a LUN identifier (the
// target identifier, then "_LUN_<n>" or "_NSID_<n>") and its resolver.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

class FCLunCmdsProcessor : public MultipleCmdsProcessor {
 public:
  FCLunCmdsProcessor(HBA_NAMESPACE_PARAMS);
  ~FCLunCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdListCommon(CmdWords &words, int mode);

  // 0 with the LUN copy, 5 (help word), 6 (malformed or no such LUN),
  // 14 (no adapter list).
  static CmdStatus GetLunFromLunString(const CmdWords &words, ZDUAPILun **lun);
};
