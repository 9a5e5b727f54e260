// The target namespace (-t target): every discovered target as a target
// identifier ("FC_<port WWPN>_Target_<target WWPN>") and its resolver.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

class FCTargetCmdsProcessor : public MultipleCmdsProcessor {
 public:
  FCTargetCmdsProcessor(HBA_NAMESPACE_PARAMS);
  ~FCTargetCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdListCommon(CmdWords &words, int mode);

  // 0 with the port's protocol entry and the target copy, 5 (help word),
  // 6 (malformed or no such target), 14 (no adapter list).
  static CmdStatus GetTargetFromTargetString(const CmdWords &words, CoreProtocolEntry **protocol, SDMTarget **target);
};

// The word of an identifier before its first '_' or apostrophe, at most
// limit characters, starting at *position (moved past the '_').
std::string IdentifierWord(const std::string &text, size_t *position, size_t limit);
// Skips eight ':'-separated hexadecimal byte values at *position; false
// when the text does not have them there.
bool SkipHexBytes(const std::string &text, size_t *position);
